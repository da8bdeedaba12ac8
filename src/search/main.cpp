// xingzhou-find: the search engine on the command line, one hit per line.
#include "search/findcommandline.h"
#include "search/findfile.h"
#include "search/findmessages.h"
#include "search/postqueue.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

TFindFile *gEngine = nullptr;
volatile sig_atomic_t gSignal = 0;

extern "C" void AbortOnSignal(int signal) {
    // A second interrupt ends the program at once, e.g. while it waits on a full output pipe.
    if (gSignal != 0)
        ::_exit(128 + gSignal);
    gSignal = signal;
    // Abort only stores into lock-free atomics, which is safe in a signal handler.
    if (gEngine)
        gEngine->Abort();
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = AbortOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Folder errors that mean the folder is gone or closed to us, as a walk meets them all the
// time; any other error (out of handles or memory, an I/O error) loses hits and is reported.
bool IsOrdinaryFolderError(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM ||
           error == ELOOP;
}

// A file gone since its folder was read, or a link to nothing: there was nothing to read.
bool IsMissingFileError(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// Output buffer for the hits: large writes instead of one per line.
constexpr size_t kOutputBuffer = 1 << 16;

} // namespace

int main(int argc, char **argv) {
    TFindFile engine;
    TFindCommandLine commandLine;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!commandLine.Parse(arguments, engine)) {
        std::fprintf(stderr, "xingzhou-find: %s\n%s\n", commandLine.Error().c_str(),
                     findMessage(FindMessage::TryHelp).c_str());
        return 2;
    }
    if (commandLine.HelpRequested() || commandLine.VersionRequested()) {
        std::fputs(commandLine.HelpRequested() ? TFindCommandLine::HelpText().c_str()
                                               : "xingzhou-find " XZ_VERSION "\n",
                   stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "xingzhou-find: %s\n",
                         findMessage(FindMessage::WriteError, {std::strerror(errno)}).c_str());
            return 2;
        }
        return 0;
    }
    static char outputBuffer[kOutputBuffer];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    const char terminator = commandLine.NullTerminated() ? '\0' : '\n';
    long long folders = 0;
    long long hits = 0;
    int writeError = 0;
    bool failed = false;
    engine.SetHitDetails(false);
    engine.SetOnSearchBegin([](TFindFile &sender) {
        // An interrupt that came before the run started.
        if (gSignal != 0)
            sender.Abort();
    });
    engine.SetOnFolderChange([&](TFindFile &, const std::string &, TFolderIgnore &) { ++folders; });
    engine.SetOnFileMatch([&](TFindFile &sender, const TFileDetails &hit) {
        fwrite_unlocked(hit.Location.data(), 1, hit.Location.size(), stdout);
        fwrite_unlocked(hit.Name.data(), 1, hit.Name.size(), stdout);
        fputc_unlocked(terminator, stdout);
        if (ferror_unlocked(stdout)) {
            // Nothing more can be delivered: stop instead of reporting hits nobody got.
            if (writeError == 0)
                writeError = errno ? errno : EIO;
            sender.Abort();
            return;
        }
        ++hits;
    });
    engine.SetOnFolderError([&](TFindFile &, const std::string &folder, int error) {
        if (IsOrdinaryFolderError(error))
            return;
        failed = true;
        std::fprintf(stderr, "xingzhou-find: %s: %s\n", folder.c_str(), std::strerror(error));
    });
    // Every other file that could not be read (no access, out of handles, an I/O error) may
    // hide a hit.
    engine.SetOnFileError(
        [&](TFindFile &, std::string_view folder, std::string_view name, int error) {
            if (IsMissingFileError(error))
                return;
            failed = true;
            std::fprintf(stderr, "xingzhou-find: %.*s%.*s: %s\n", static_cast<int>(folder.size()),
                         folder.data(), static_cast<int>(name.size()), name.data(),
                         std::strerror(error));
        });
    TPostQueue ownerQueue;
    engine.SetPostToOwner(
        [&ownerQueue](std::function<void()> work) { ownerQueue.Post(std::move(work)); });
    engine.SetErrorDisplay([&failed](const std::string &message) {
        failed = true;
        std::fprintf(stderr, "xingzhou-find: %s\n", message.c_str());
    });
    gEngine = &engine;
    InstallSignalHandlers();

    const auto start = std::chrono::steady_clock::now();
    try {
        engine.Execute();
        while (engine.Busy())
            ownerQueue.WaitAndRun(std::chrono::milliseconds(100));
    } catch (const std::exception &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "xingzhou-find: %s\n", error.what());
        return 2;
    }
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && writeError == 0)
        writeError = errno ? errno : EIO;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gEngine = nullptr;
    if (writeError != 0)
        std::fprintf(stderr, "xingzhou-find: %s\n",
                     findMessage(FindMessage::WriteError, {std::strerror(writeError)}).c_str());
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.3f", seconds);
    std::fprintf(stderr, "%s%s\n",
                 engine.Aborted() ? findMessage(FindMessage::StoppedPrefix).c_str() : "",
                 findMessage(FindMessage::Summary,
                             {std::to_string(folders), std::to_string(hits), secondsText})
                     .c_str());
    if (gSignal != 0)
        return 128 + gSignal;
    if (writeError != 0 || failed)
        return 2;
    return hits > 0 ? 0 : 1;
}
