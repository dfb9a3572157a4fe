/*
 * Starts a program with its output sent to a file, then polls until it exits or its time runs out.
 * The environment and arguments are first gathered as strings, and the pointer arrays for
 * posix_spawn refer into them.
 */
#include "tests/support/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <thread>

extern char** environ;

namespace {

std::string_view VariableName(std::string_view entry)
{
    return entry.substr(0, entry.find('='));
}

}  // namespace

int RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& variables, const std::string& outputPath,
                    std::chrono::milliseconds limit)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name = VariableName(*entry);
        bool replaced = false;
        // Whole names are compared, up to the equals sign, so setting PATH leaves a variable such
        // as PATH_EXTRA alone.
        for (const std::string& variable : variables)
            replaced = replaced || VariableName(variable) == name;
        if (!replaced)
            environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    // The strings must stay unchanged from here until the spawn, since growing the vector could
    // move them and leave these pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 must be opened before it is duplicated to 2; sharing one file offset keeps the
    // two streams from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
