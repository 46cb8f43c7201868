// A program started as a child process by the tests (POSIX only: the files
// that include it are POSIX-only tests). One helper for every test that runs
// korvel-cli or korvel-demo-site as a program of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace korvel::testing {

// Where a child's standard output or error goes.
struct ChildOutput {
  enum class Kind { Inherit, Discard, Pipe, File } kind = Kind::Inherit;
  std::filesystem::path file;  // for File

  static ChildOutput Inherit() { return {}; }
  static ChildOutput Discard() { return {Kind::Discard, {}}; }
  static ChildOutput Pipe() { return {Kind::Pipe, {}}; }
  static ChildOutput ToFile(std::filesystem::path path) { return {Kind::File, std::move(path)}; }
};

// Changes to the child's environment: a value sets the variable, nothing
// removes it; every other variable is the test's own.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
 public:
  // Standard output may be a pipe (read with ReadLine); standard error may not.
  explicit ChildProcess(std::vector<std::string> args, ChildOutput out = ChildOutput::Inherit(),
                        ChildOutput err = ChildOutput::Inherit(), const EnvironmentChanges& environment = {}) {
    if (err.kind == ChildOutput::Kind::Pipe) throw std::invalid_argument("standard error cannot be a pipe");
    int fds[2] = {-1, -1};
    if (out.kind == ChildOutput::Kind::Pipe && ::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Redirect(actions, STDOUT_FILENO, out, fds);
    Redirect(actions, STDERR_FILENO, err, fds);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = Environment(environment);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (fds[1] >= 0) ::close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    }
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // One line of a piped standard output, without its end; empty at its end.
  std::string ReadLine() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  void Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
  }

  // The exit code, or minus the signal that ended the child.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return Code(status);
  }

  // The same once the child has ended; nothing while it runs.
  std::optional<int> Ended() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return Code(status);
  }

 private:
  static int Code(int status) {
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static void Redirect(posix_spawn_file_actions_t& actions, int fd, const ChildOutput& to, const int pipe_fds[2]) {
    switch (to.kind) {
      case ChildOutput::Kind::Inherit: break;
      case ChildOutput::Kind::Discard:
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
        break;
      case ChildOutput::Kind::Pipe:
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], fd);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        break;
      case ChildOutput::Kind::File:
        posix_spawn_file_actions_addopen(&actions, fd, to.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    }
  }

  static std::vector<std::string> Environment(const EnvironmentChanges& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
      if (value) env.push_back(name + "=" + *value);
    return env;
  }

  pid_t pid_ = -1;
  int out_ = -1;
};

struct ChildResult {
  int exit_code = -1;  // minus the signal when one ended the child
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs a program to its end with its output in files of dir. When
// signal_when is given, it is asked every few milliseconds and the child gets
// signal once it holds.
inline ChildResult RunChild(std::vector<std::string> args, const std::filesystem::path& dir,
                            const EnvironmentChanges& environment = {}, int signal = 0,
                            const std::function<bool()>& signal_when = {}) {
  const std::filesystem::path out = dir / "child-out.txt", err = dir / "child-err.txt";
  ChildResult result;
  {
    ChildProcess child(std::move(args), ChildOutput::ToFile(out), ChildOutput::ToFile(err), environment);
    std::optional<int> code;
    if (signal_when) {
      while (!(code = child.Ended())) {
        if (signal_when()) {
          child.Signal(signal);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    result.exit_code = code ? *code : child.Wait();
  }
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  result.out = read(out);
  result.err = read(err);
  return result;
}

}  // namespace korvel::testing
