// Runs a built tool as a user would: in a fresh temporary directory, with the given arguments,
// capturing its standard output and error byte for byte, with optional limits on its memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// A temporary directory that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> read(const std::string& name) const;  // nullopt when absent
    // A file of the given size whose bytes past `head` are zeros, without writing them.
    void writeSparse(const std::string& name, const std::string& head, long long size) const;

private:
    std::string path_;
};

// A tmpfs of `bytes` mounted on the new folder `path`, unmounted when the object goes, for the
// tests of a full disk. Only a process allowed to mount gets one: mounted() tells.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& path, long long bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_;
};

// The ways a second name can lead to a file: a hard link or a symbolic link.
enum class LinkKind { Hard, Symbolic };

struct Link {
    std::string target;  // a path, relative to the work directory for a hard link
    LinkKind kind;
};

// Makes each named link inside dir.
void MakeLinks(const TempDir& dir, const std::map<std::string, Link>& links);

// addressSpaceLimit: bytes of virtual memory the child may use (0: unlimited).
RunResult RunTool(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& workingDir, long long addressSpaceLimit = 0);

std::string ReadWholeFile(const std::string& path);
