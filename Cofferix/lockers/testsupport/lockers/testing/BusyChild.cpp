/*
 * Starts cat with a pipe as its input and keeps the write end, so that closing it gives cat end of
 * file and ends it.
 */
#include "lockers/testing/BusyChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lockerstest {

bool BusyChild::start(const std::string& folder) {
    int input[2];
    // Without O_CLOEXEC the child would inherit the write end and never see end of file.
    if (::pipe2(input, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char program[] = "/bin/cat";
    char* argv[] = {program, nullptr};
    const int spawned = ::posix_spawn(&m_child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    if (spawned != 0) {
        ::close(input[1]);
        m_child = -1;
        return false;
    }
    m_input = input[1];
    return true;
}

// Resetting m_child makes a second call, such as the destructor's, return at once.
void BusyChild::stop() {
    if (m_child <= 0) {
        return;
    }
    ::close(m_input);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
    m_input = -1;
}

}  // namespace lockerstest
