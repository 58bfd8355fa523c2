/*
 * Runs code or programs in child processes and brings back what they produce. One path forks and
 * calls a function, whose text returns through a pipe; the other forks and executes a program,
 * whose output is collected in temporary files. Both wait for the child, so none is left behind as
 * a zombie.
 */
#include "tests/support/processes.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace tests {

namespace {

// Reads until end of file. A read error also ends it, with the text so far; an interrupted read is
// tried again.
std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

void WriteAll(int descriptor, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop goes on from what was written.
    const ssize_t put = ::write(descriptor, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

std::string BecomeNobody() {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return "no user nobody";
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
      ::setuid(nobody->pw_uid) != 0) {
    return "cannot become nobody";
  }
  return "";
}

int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string WhyNoUnprivilegedUser() {
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr)
    return "running as root without a user nobody";
  return "";
}

void GiveToUnprivilegedUser(const std::string& path) {
  if (::geteuid() != 0) return;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
    throw std::runtime_error("cannot give " + path + " to nobody");
}

std::string InChildProcess(const std::function<std::string()>& body, Identity identity) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    // A failure to change user becomes the result, and body is then not run with root's rights.
    if (identity == Identity::Unprivileged && ::geteuid() == 0) result = BecomeNobody();
    if (result.empty()) {
      try {
        result = body();
      } catch (const std::exception& error) {
        result = std::string("exception: ") + error.what();
      }
    }
    // The child leaves through _exit, which skips exit handlers and doesn't flush stdio buffers
    // copied from the parent.
    WriteAll(channel[1], result);
    ::_exit(0);
  }
  ::close(channel[1]);
  // Read before waiting: a child with more text than the pipe holds would block while the parent
  // waited. The parent's own write end must be closed first, or end of file would never come.
  std::string result = ReadAll(channel[0]);
  ::close(channel[0]);
  if (WaitFor(child) != 0) result += " (the child process failed)";
  return result;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, int output) {
  // Files rather than pipes let the parent wait first, however much the program writes.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) throw std::runtime_error("tmpfile failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const int nothing = ::open("/dev/null", O_RDONLY);
    // The folder is entered before execv, so a relative program path is looked up from there. A
    // failed step exits with 127.
    if (::chdir(folder.c_str()) != 0 || nothing < 0 || ::dup2(nothing, 0) < 0 ||
        ::dup2(output >= 0 ? output : ::fileno(out), 1) < 0 || ::dup2(::fileno(err), 2) < 0) {
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramRun run{WaitFor(child), "", ""};
  // The child shares the file offsets and leaves them at the end of its output, hence the seek to
  // 0.
  for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    ::lseek(::fileno(file), 0, SEEK_SET);
    *text = ReadAll(::fileno(file));
    std::fclose(file);
  }
  return run;
}

}  // namespace tests
