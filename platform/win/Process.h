#pragma once
// Starting another program from a command line, without a shell.
#include <string>
#include <vector>

// The words of a command line: blanks and tabs separate words; a double quote starts or ends a
// quoted stretch in which blanks and tabs belong to the word, and is itself dropped ("a b"c is
// the one word `a bc`; "" is an empty word). Nothing else is special.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// Starts the command line as a new process: its first word names the program (searched on PATH
// when it holds no slash), the other words are its arguments; it inherits the environment and
// the current directory, runs in a session of its own and is not waited for. No zombie is left
// behind: the process is started through a short-lived intermediate child that is reaped at once,
// so the program itself is adopted by the system. Nonzero when the program was started, 0 when
// the command line is empty or the program could not be run.
int StartDetachedProcess(const char* commandLine);
