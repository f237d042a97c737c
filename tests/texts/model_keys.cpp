// Prints the colour keys of the tests' model, one a line: the key, then its colour's red,
// green and blue, for the texts' check to hold against the page's model and the keys' words.
#include <cstdio>

#include "scene_model.h"

int main() {
    for (const auto& [key, colour] : scene_model::ColourKeys) {
        std::printf("%c %g %g %g\n", key, static_cast<double>(colour.red),
                    static_cast<double>(colour.green), static_cast<double>(colour.blue));
    }
    return 0;
}
