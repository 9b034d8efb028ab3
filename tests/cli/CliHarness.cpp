// Child processes for the end-to-end tests: fork, change into the work directory, exec the
// tool, and collect both output streams until it ends.
#include "CliHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Gives each test a scratch directory, seeds it with files, links or a small mounted tmpfs, and
// runs a binary there with its output captured. TempDir owns the directory, and the other file
// helpers build their paths through it. RunTool splits at fork: the child rewires its descriptors
// and becomes the tool, while the parent drains both pipes and reaps it only after both have
// closed. Setup failures in the parent throw; those in the child show up only as exit status 127.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "selvor-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the six X characters in place, so pattern now holds the real directory
    // name.
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports failure without throwing a filesystem_error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream stream(file(name), std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw std::runtime_error("cannot write " + name);
}

std::optional<std::string> TempDir::read(const std::string& name) const
{
    if (!std::filesystem::exists(file(name)))
        return std::nullopt;
    return ReadWholeFile(file(name));
}

void TempDir::writeSparse(const std::string& name, const std::string& head, long long size) const
{
    write(name, head);
    // Extending by truncate leaves a hole that reads as zeros; a size below head.size() would cut
    // the head instead.
    if (truncate(file(name).c_str(), size) != 0)
        throw std::runtime_error("cannot extend " + name);
}

SmallFileSystem::SmallFileSystem(const std::string& path, long long bytes) : path_(path)
{
    std::filesystem::create_directory(path_);
    const std::string options = "size=" + std::to_string(bytes);
    // A refused mount is recorded, not thrown, so the caller can check mounted() first.
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        umount2(path_.c_str(), MNT_DETACH);
}

void MakeLinks(const TempDir& dir, const std::map<std::string, Link>& links)
{
    for (const auto& [name, link] : links) {
        if (link.kind == LinkKind::Hard)
            std::filesystem::create_hard_link(dir.file(link.target), dir.file(name));
        else
            std::filesystem::create_symlink(link.target, dir.file(name));
    }
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

RunResult RunTool(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& workingDir, long long addressSpaceLimit)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(workingDir.c_str()) != 0)
            _exit(127);
        if (addressSpaceLimit > 0) {
            rlimit limit{static_cast<rlim_t>(addressSpaceLimit),
                         static_cast<rlim_t>(addressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        // The tools keep their buffers until the process ends, by design; in a sanitizer build
        // a leak report at exit would change the status and cut standard output short.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file and the loop below
    // would not finish.
    close(outPipe[1]);
    close(errPipe[1]);

    RunResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are drained together, since a child blocked on one full pipe could never close
    // the other.
    while (open > 0) {
        poll(fds, 2, -1);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[65536];
            ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream no longer wakes it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    // Exit code 3 gives 3; death by a signal gives -1.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}
