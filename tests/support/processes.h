#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tests {

enum class Identity { Same, Unprivileged };

// Runs body in a forked child process and returns the text it returns. As Identity::Unprivileged
// the child first becomes the user nobody when this process is root, so that file permissions
// bind. An exception from body comes back as "exception: " and its message.
std::string InChildProcess(const std::function<std::string()>& body,
                           Identity identity = Identity::Same);

// Why Identity::Unprivileged cannot work here, or an empty text when it can.
std::string WhyNoUnprivilegedUser();

// Makes the unprivileged user the owner of the file when this process is root, so that a child
// running as that user may change its mode.
void GiveToUnprivilegedUser(const std::string& path);

struct ProgramRun {
  int exit_code;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a program in folder, with no input, and collects what it writes. With an output
// descriptor, its standard output goes there instead (and out stays empty).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, int output = -1);

}  // namespace tests
