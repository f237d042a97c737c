// Renders the pictures the README shows, from the real program on its own X server: each
// one is checked against the model before it is written, as a binary PPM, into the folder
// given as the only argument.
#include <X11/keysym.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "live_program.h"

namespace {

void writePpm(const xdriver::Image& image, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (const xdriver::Rgb& pixel : image.pixels) {
        out.put(static_cast<char>(pixel.r))
            .put(static_cast<char>(pixel.g))
            .put(static_cast<char>(pixel.b));
    }
}

bool shoot(const std::string& path, const std::function<void(live::LiveProgram&)>& steps) {
    live::LiveProgram app;
    steps(app);
    const std::string difference = app.waitForModelPicture();
    const auto image = app.capture();
    if (!difference.empty() || !image) {
        std::cerr << path << ": " << (image ? difference : "the window cannot be read") << "\n";
        return false;
    }
    writePpm(*image, path);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = shoot(folder + "/first-frame.ppm", [](live::LiveProgram&) {});
    ok = shoot(folder + "/dragged-green.ppm",
               [](live::LiveProgram& app) {
                   app.typeKey(XK_g);
                   app.drag(75, 75, 230, 170, 10);
               }) &&
         ok;
    ok = shoot(folder + "/diamond.ppm",
               [](live::LiveProgram& app) {
                   app.drag(75, 75, 180, 130, 6);
                   app.click(Button3);
               }) &&
         ok;
    return ok ? 0 : 1;
}
