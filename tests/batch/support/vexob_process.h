// A real vexob started in the background, to be stopped by a signal at a
// chosen moment, and the files it works on read as a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace stoptest {

// A project of one rule: model m.dsm, template t.tem, output folder "out", quiet.
inline constexpr char kProject[] =
    "dbVersion=1 \nnameLength=1 \nname=P\ndescLength=0 \noutDirLength=3 \noutDir=out\n"
    "traceTem=0 \nshowSummary=0 \nshowGenFiles=0 \nsaveHist=0 \nemitUnixEol=1 \n"
    "deferUpward=0 \nnChildren=1 \ntypeID=2 \nnameLength=4 \nname=rule\ndescLength=0 \n"
    "outDirLength=0 \ntraceTem=0 \nshowSummary=0 \nshowGenFiles=0 \nsaveHist=0 \n"
    "emitUnixEol=1 \ndeferUpward=1 \nnChildren=2 \ntypeID=3 \ntypeID=4 \ndsmPathLength=5 \n"
    "dsmPath=m.dsm\ntemPathLength=5 \ntemPath=t.tem\n";

struct Launch {
    std::vector<std::string> args;  // vexob's arguments
    // Run as process 1 of a PID namespace of its own (unshare -p -f --mount-proc).
    bool pidNamespace = false;
    // Run as the user nobody (who must be able to reach the folder).
    bool asNobody = false;
    // A shell command run first in a mount namespace of its own (unshare -m),
    // such as a bind mount; vexob runs only when it succeeds.
    std::string mountFirst;
};

struct Outcome {
    bool signaled = false;  // ended by a signal, as the test stopped it
    int exitCode = -1;      // when it ended by itself
    std::string output;     // standard output and standard error
};

/// Whether a PID namespace can be made here (the kernel or the container may refuse).
bool PidNamespacesWork(std::string& why);
/// Whether a mount namespace with a bind mount can be made here.
bool MountNamespacesWork(std::string& why);

class VexobProcess {
public:
    VexobProcess(const std::string& cwd, const Launch& launch);
    ~VexobProcess();
    VexobProcess(const VexobProcess&) = delete;
    VexobProcess& operator=(const VexobProcess&) = delete;

    /// True once the process has ended (it is then reaped).
    bool Ended();
    /// Sends the signal to vexob itself (inside its namespace, process 1).
    void Stop(int signal);
    /// Sends the signal once `predicate` holds, polled about every 0.3 ms; false
    /// when the run ended first or the limit passed.
    bool StopWhen(int signal, const std::function<bool()>& predicate,
                  std::chrono::milliseconds limit = std::chrono::seconds(60));
    /// Sends the signal after `delay`; false when the run had ended by then.
    bool StopAfter(int signal, std::chrono::microseconds delay);
    /// Waits for the end (at most two minutes, then kills) and gives what it printed.
    Outcome Wait();
    /// Vexob's process id as this process sees it.
    pid_t VexobPid();

private:
    pid_t pid_ = -1;    // the child: vexob, or the unshare that runs it
    pid_t vexob_ = -1;  // vexob as this process sees it
    bool wrapped_ = false;
    bool ended_ = false;
    bool stopped_ = false;  // a signal reached vexob
    int status_ = 0;
    std::string log_;
};

/// Runs vexob to its end.
Outcome RunVexob(const std::string& cwd, const Launch& launch);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

/// The lines between the markers of section `uid` in `text`, each with its LF;
/// false when the text holds no whole section of that uid.
bool SectionBody(const std::string& text, const std::string& uid, std::string& body);
/// `text` with the body of section `uid` replaced by `body` (lines with LF).
std::string WithSection(const std::string& text, const std::string& uid, const std::string& body);

/// The lines of `output` that hold `name`.
std::string LinesNaming(const std::string& output, const std::string& name);

}  // namespace stoptest
