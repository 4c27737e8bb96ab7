#include "output/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "output/temporary_file.h"

bool writeWholeTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::string temporary, why;
    const int fd = createTemporaryBeside(path, temporary, why);
    if (fd < 0) {
        error = "could not write " + path + ": " + why;
        return false;
    }
    FILE* file = fdopen(fd, "w");
    bool ok = file != nullptr;
    if (!ok) {
        why = std::strerror(errno);
        close(fd);
    } else {
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (!ok) why = std::strerror(errno);
        if (std::fclose(file) != 0 && ok) {
            ok = false;
            why = std::strerror(errno);
        }
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        unlink(temporary.c_str());
        error = "could not write " + path + ": " + why;
    }
    settleTemporary(temporary);
    return ok;
}
