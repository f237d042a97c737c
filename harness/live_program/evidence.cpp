#include "evidence.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "files.h"

namespace live_program::evidence {

namespace {

struct Under {
    std::filesystem::path folder;
    int files = 0;
};

std::optional<Under>& current() {
    static std::optional<Under> test;
    return test;
}

std::filesystem::path outputRoot() {
    const char* chosen = std::getenv("RECT_TEST_OUTPUT");
    return chosen != nullptr && *chosen != '\0' ? chosen : "test-output";
}

}  // namespace

void begin(const std::string& testName) {
    const std::filesystem::path test = std::filesystem::absolute(outputRoot() / testName);
    std::filesystem::create_directories(test);
    // The start's time to the second, then a count for runs that start within one.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    for (int count = 1;; ++count) {
        const std::filesystem::path folder =
            test / (std::string(stamp) + (count > 1 ? "-" + std::to_string(count) : ""));
        if (std::filesystem::create_directory(folder)) {
            current() = Under{folder};
            return;
        }
    }
}

void end(bool keep) {
    if (current() && !keep) {
        std::error_code ignored;
        std::filesystem::remove_all(current()->folder, ignored);
        // The test's folder too, once no run of it is kept there.
        std::filesystem::remove(current()->folder.parent_path(), ignored);
    }
    current().reset();
}

std::optional<std::string> newFile(const std::string& name) {
    if (!current()) {
        return std::nullopt;
    }
    const std::string path = current()->folder / name;
    // Opening for output also truncates: a name used twice in one test loses its earlier contents.
    if (!std::ofstream(path)) {
        throw std::runtime_error("cannot make " + path);
    }
    return path;
}

int nextNumber() {
    return current() ? ++current()->files : 0;
}

}  // namespace live_program::evidence

namespace live_program {

LogFile::LogFile(const std::string& name) {
    if (auto kept = evidence::newFile(name)) {
        path_ = *kept;
    } else {
        path_ = xdriver::makeTempFile("rect-log");
        temporary_ = true;
    }
}

LogFile::~LogFile() {
    // A log in the test's folder is left for end() to keep or remove.
    if (temporary_) {
        unlink(path_.c_str());
    }
}

}  // namespace live_program
