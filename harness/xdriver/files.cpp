#include "files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "system_error.h"

namespace xdriver {

namespace {

// A name in the temporary folder for mkstemp or mkdtemp to complete.
std::string tempPattern(const char* stem) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + stem +
           "-XXXXXX";
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isInstalled(const std::string& command) {
    if (command.find('/') != std::string::npos) {
        return isExecutableFile(command);
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && isExecutableFile(folder.append("/").append(command))) {
            return true;
        }
    }
    return false;
}

std::string makeTempFile(const char* stem) {
    std::string path = tempPattern(stem);
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw systemError("mkstemp");
    }
    close(fd);
    return path;
}

// mkdtemp makes the folder 0700, as a runtime folder must be.
TempFolder::TempFolder(const char* stem) : path_(tempPattern(stem)) {
    if (mkdtemp(path_.data()) == nullptr) {
        throw systemError("mkdtemp");
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace xdriver
