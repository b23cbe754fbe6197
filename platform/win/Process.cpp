/*
 * Starts programs without a shell: SplitCommandLine turns the line into argument words, and
 * StartDetachedProcess forks twice so the program runs in its own session, reporting an exec
 * failure through a close-on-exec pipe.
 */
#include "platform/win/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

std::vector<std::string> SplitCommandLine(const char* commandLine)
{
    std::vector<std::string> words;
    if (commandLine == nullptr) {
        return words;
    }
    std::string word;
    bool inWord = false;
    bool quoted = false;
    // E.g. `x "a b"c` gives `x` and `a bc`: a quote toggles quoting and marks a word as begun,
    // which is how "" yields an empty word.
    for (const char* p = commandLine; *p != '\0'; ++p) {
        const char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

int StartDetachedProcess(const char* commandLine)
{
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) {
        return 0;
    }
    // Everything the children use is prepared here: between fork and exec only async-signal-safe
    // calls are made.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    // The program's exec failure comes back through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return 0;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return 0;
    }
    if (middle == 0) {
        close(report[0]);
        const pid_t program = fork();
        if (program == 0) {
            setsid();
            execvp(argv[0], argv.data());
            const int error = errno;
            // Reached only when exec failed; errno goes into the pipe so the parent can tell a
            // failure from a start.
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        // The middle child exits at once, with 0 only when the second fork worked, so reaping it
        // never waits for the program.
        _exit(program < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    const bool middleOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Zero bytes read means the write end closed with the program's successful exec and no error
    // was written.
    return middleOk && n == 0 ? 1 : 0;
}
