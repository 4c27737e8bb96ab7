/*
 * Writes a string to a file whole or not at all through writeThroughTemporary, wrapping the
 * temporary's descriptor in a stdio stream.
 */
#include "output/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "output/temporary_file.h"

bool writeWholeTextFile(const std::string& path, const std::string& text, std::string& error) {
    return writeThroughTemporary(
        path,
        [&](int fd, const std::string&, std::string& why) {
            FILE* file = fdopen(fd, "w");
            if (!file) {
                why = std::strerror(errno);
                // fdopen failed, so the descriptor is closed here; the lambda closes it on every
                // path.
                close(fd);
                return false;
            }
            bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
            if (!ok) why = std::strerror(errno);
            // fclose flushes buffered bytes, so a full disk may show only here; an earlier write
            // error keeps its own reason.
            if (std::fclose(file) != 0 && ok) {
                ok = false;
                why = std::strerror(errno);
            }
            return ok;
        },
        error);
}
