// Renders the pictures the README shows, from the real program on its own X server: each
// one is checked against the model before it is written, as a PNG file, into the folder
// given as the only argument.
#include <X11/keysym.h>

#include <functional>
#include <iostream>
#include <string>

#include "live_program.h"
#include "png_file.h"

namespace {

bool shoot(const std::string& path, const std::function<void(live_program::LiveProgram&)>& steps) {
    live_program::LiveProgram app;
    steps(app);
    const std::string difference = app.waitForModelPicture();
    const auto image = app.capture();
    if (!difference.empty() || !image) {
        std::cerr << path << ": " << (image ? difference : "the window cannot be read") << "\n";
        return false;
    }
    xdriver::writePng(*image, path);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = shoot(folder + "/first-frame.png", [](live_program::LiveProgram&) {});
    ok = shoot(folder + "/dragged-green.png",
               [](live_program::LiveProgram& app) {
                   app.typeKey(XK_g);
                   const auto from = scene_model::StartSquare.at(0.5, 0.5);
                   app.drag(from.x, from.y, from.x + 155, from.y + 95, 10);
               }) &&
         ok;
    ok = shoot(folder + "/diamond.png",
               [](live_program::LiveProgram& app) {
                   const auto from = scene_model::StartSquare.at(0.5, 0.5);
                   app.drag(from.x, from.y, from.x + 105, from.y + 55, 6);
                   app.click(live_program::xButton(scene_model::TiltButton));
               }) &&
         ok;
    return ok ? 0 : 1;
}
