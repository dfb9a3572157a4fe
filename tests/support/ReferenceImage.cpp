/*
 * Talks to a Python child process in lines of text over two pipes, one carrying requests to its
 * standard input and the other bringing answers from its standard output. Reading and writing an
 * image both build one request, pass it through the single global helper and turn an answer that
 * is not a success into false plus a message. Paths and pixels travel as hexadecimal digits, so
 * spaces or newlines in a path cannot split a request.
 */
#include "tests/support/ReferenceImage.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/TestPaths.h"

extern char** environ;

namespace {

// The helper process: started on first use, ended when the program ends.
class CReferenceHelper {
public:
    ~CReferenceHelper()
    {
        // Closing the stream flushes the quit line and ends the child's input. The wait comes last
        // because it blocks until the child has exited, and it also reaps the process.
        if (m_In) {
            std::fputs("quit\n", m_In);
            std::fclose(m_In);
        }
        if (m_Out)
            std::fclose(m_Out);
        if (m_Pid > 0)
            ::waitpid(m_Pid, nullptr, 0);
    }

    // Sends one request line and returns the answer line.
    std::string Ask(const std::string& request)
    {
        // Held from the request to the end of its answer, so that threads cannot interleave lines
        // or take each other's answers.
        std::lock_guard lock(m_Lock);
        if (!Start())
            return "error the helper cannot be started";
        std::fputs(request.c_str(), m_In);
        std::fputc('\n', m_In);
        // Without the flush the request could stay in the stream's buffer while the loop below
        // waits for an answer to it.
        std::fflush(m_In);
        std::string answer;
        for (int c; (c = std::fgetc(m_Out)) != EOF && c != '\n';)
            answer.push_back(char(c));
        return answer.empty() ? "error no answer" : answer;
    }

private:
    bool Start()
    {
        if (m_Pid > 0)
            return true;
        ::signal(SIGPIPE, SIG_IGN);
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        // The child must not keep the parent's ends: holding the write end of its own input, it
        // would never see end of file there.
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        // The script sits in tests/support, beside tests/data.
        std::string script = TestDataDir();
        // Swaps the last path component: "/src/tests/data" gives
        // "/src/tests/support/reference_image.py".
        script = script.substr(0, script.find_last_of('/')) + "/support/reference_image.py";
        char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()), nullptr};
        const int spawned = posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (spawned != 0) {
            // Back to zero, so that the next request tries to start the helper again and the
            // destructor has nothing to wait for.
            m_Pid = 0;
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return false;
        }
        m_In = ::fdopen(toChild[1], "w");
        m_Out = ::fdopen(fromChild[0], "r");
        return m_In && m_Out;
    }

    std::mutex m_Lock;
    pid_t m_Pid = 0;
    FILE* m_In = nullptr;
    FILE* m_Out = nullptr;
};

CReferenceHelper g_Helper;

std::string Hex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 15];
    }
    return text;
}

// Always returns false, so that callers can store the message and return in one statement; a null
// error pointer drops the message.
bool Fail(const std::string& answer, std::string* error)
{
    if (error)
        *error = answer;
    return false;
}

}  // namespace

int REFIMAGE::Sample(int x, int y, int c) const
{
    // For width 4, 3 channels and 2 bytes, sample 1 of pixel (1, 2) starts at ((2 * 4 + 1) * 3 +
    // 1) * 2 = 56. Coordinates are not checked against the image.
    const size_t i = ((size_t(y) * width + x) * channels + c) * bytesPerSample;
    return bytesPerSample == 2 ? data[i] | (data[i + 1] << 8) : data[i];
}

void REFIMAGE::SetSample(int x, int y, int c, int value)
{
    const size_t i = ((size_t(y) * width + x) * channels + c) * bytesPerSample;
    // Low byte first, matching Sample: 0x1234 is stored as 34, 12. With one byte per sample the
    // higher bits are dropped.
    data[i] = uint8_t(value);
    if (bytesPerSample == 2)
        data[i + 1] = uint8_t(value >> 8);
}

REFIMAGE REFIMAGE::Make(int width, int height, int channels, int bytesPerSample)
{
    REFIMAGE image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.bytesPerSample = bytesPerSample;
    image.data.assign(size_t(width) * height * channels * bytesPerSample, 0);
    return image;
}

bool ReadReferenceImage(const char* library, const std::string& path, REFIMAGE* image, std::string* error)
{
    const std::string answer = g_Helper.Ask(std::string("read ") + library + " "
                                            + Hex(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
    std::istringstream in(answer);
    std::string status, hex;
    REFIMAGE result;
    in >> status >> result.width >> result.height >> result.channels >> result.bytesPerSample >> hex;
    if (status != "ok" || hex.size() % 2 != 0)
        return Fail(answer, error);
    result.data.resize(hex.size() / 2);
    for (size_t i = 0; i < result.data.size(); ++i)
        result.data[i] = uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
    // The caller's image is assigned only after this check, so a failed read leaves it unchanged.
    // The message is cut to 80 characters because the answer holds all the pixels.
    if (result.data.size() != size_t(result.width) * result.height * result.channels * result.bytesPerSample)
        return Fail("error size mismatch: " + answer.substr(0, 80), error);
    *image = std::move(result);
    return true;
}

bool WriteReferenceImage(const char* library, const std::string& path, const REFIMAGE& image, std::string* error)
{
    std::ostringstream request;
    request << "write " << library << " " << Hex(reinterpret_cast<const uint8_t*>(path.data()), path.size()) << " "
            << image.width << " " << image.height << " " << image.channels << " " << image.bytesPerSample << " "
            << Hex(image.data.data(), image.data.size());
    const std::string answer = g_Helper.Ask(request.str());
    return answer == "ok" || Fail(answer, error);
}
