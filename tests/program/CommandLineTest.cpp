/*
 * Runs the built client as a child process and checks its exit code and both output streams for
 * accepted and refused command lines. RunClient passes the arguments through a shell, reads
 * standard output from a pipe and takes standard error from a temporary file. Help exits with 0
 * and prints on standard output, whereas a refusal exits with 2 and writes its reason and the
 * usage to standard error.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProgramRun {
    // Stays -1 when the program could not be started or was ended by a signal, a value no normal
    // exit can give.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built program with these arguments (fixed texts of the tests, so
// the shell sees nothing from outside) and keeps both of its streams.
ProgramRun RunClient(const std::string& arguments) {
    // The process id keeps test processes running side by side from sharing the file.
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("client-cli-" + std::to_string(::getpid()) + ".err");
    // Sending errors to a file leaves one pipe to drain, so the child cannot block on a full error
    // pipe while its output is being read.
    const std::string command = std::string("'") + CLIENT_PROGRAM + "' " + arguments + " 2>'" + errFile.string() + "'";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), read);
    // Waits for the child to end, so the error file is complete when it is read below.
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream errStream(errFile);
    std::stringstream errText;
    errText << errStream.rdbuf();
    run.err = errText.str();
    std::filesystem::remove(errFile);
    return run;
}

TEST(CommandLineTest, HelpPrintsTheUsageOnStandardOutput) {
    const ProgramRun run = RunClient("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("usage: client")) << run.out;
    EXPECT_NE(run.out.find("--screenshot"), std::string::npos);
    EXPECT_EQ(run.err, "");
    // Both forms of the ranking service's URL are taken.
    for (const char* ranking : {"--ranking=https://127.0.0.1:9/board", "--ranking http://127.0.0.1:9"}) {
        // Adding --help makes the client exit at once after accepting the address, whether it
        // follows an equals sign or a space.
        EXPECT_EQ(RunClient(std::string(ranking) + " --help").exitCode, 0) << ranking;
    }
}

TEST(CommandLineTest, RefusedCommandLinesExitWithTheUsage) {
    struct Case {
        const char* arguments;
        const char* reason;
    };
    // The frame counts cover text, trailing letters, zero and a number beyond the 32-bit range
    // (99999999999 against 2147483647). Safe areas need four values, none negative. An unknown
    // option is refused even after --help.
    const Case cases[] = {
        {"--bogus", "unknown option --bogus"},
        {"--headless extra", "unknown option extra"},
        {"--frames=abc --screenshot=/nonexistent/x.png", "--frames"},
        {"--frames=12x --screenshot=/nonexistent/x.png", "--frames"},
        {"--frames=0 --screenshot=/nonexistent/x.png", "--frames"},
        {"--frames=99999999999 --screenshot=/nonexistent/x.png", "--frames"},
        {"--frames=10", "--frames needs --screenshot"},
        {"--safe-area=abc", "--safe-area"},
        {"--safe-area=1,2,3", "--safe-area"},
        {"--safe-area=1,2,3,-4", "--safe-area"},
        {"--help --bogus", "unknown option --bogus"},
        {"--ranking", "--ranking wants"},
        {"--ranking=", "--ranking wants"},
        {"--ranking=ftp://127.0.0.1/board", "--ranking wants"},
        {"--ranking /etc/passwd", "--ranking wants"},
        {"--ranking=http://", "--ranking wants"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = RunClient(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: client"), std::string::npos) << run.err;
        // Output stays empty on refusal, so a script reading it never takes the usage text for a
        // result.
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
