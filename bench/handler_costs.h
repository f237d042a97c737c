// The cost of each input handler and of one frame's calls, against the recording fake of GL
// and GLUT, measured with Google Benchmark.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct HandlerCost {
    std::string name;
    std::vector<double> nanoseconds;  // one figure per repetition
};

std::vector<HandlerCost> measureHandlerCosts();

}  // namespace bench
