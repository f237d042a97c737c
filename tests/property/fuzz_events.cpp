// libFuzzer entry: the input's bytes become events, six to an event, and each goes through
// the real handlers with the same checks as the property test. A broken check aborts, which
// libFuzzer reports with the input that did it.
#include <cstdio>
#include <cstdlib>

#include "event_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    property::Checker checker;
    for (std::size_t at = 0; at + property::EncodedEventSize <= size;
         at += property::EncodedEventSize) {
        const auto event = property::decode(data + at, size - at, checker.model());
        if (const auto failure = checker.step(*event)) {
            std::fprintf(stderr, "after event %zu, %s: %s\n", at / property::EncodedEventSize,
                         property::describe(*event).c_str(), failure->c_str());
            std::abort();
        }
    }
    return 0;
}
