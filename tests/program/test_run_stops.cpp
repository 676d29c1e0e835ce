// Runs of the program that end before the show's end: a stop signal as a terminal sends it
// (headless and while capturing), an output file that cannot be written (a full device, a
// missing folder, a file-size limit) and a memory limit. Each run is a child process with
// the default signal dispositions (a background shell ignores SIGINT) and its own limits.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"
#include "tools/vrkdata/data_fixture.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A hang guard only: every run here ends in well under a second once told to stop.
constexpr auto kLongestRun = std::chrono::seconds(60);

struct Limits {
  rlim_t fileSize = RLIM_INFINITY;      // bytes (RLIMIT_FSIZE)
  rlim_t addressSpace = RLIM_INFINITY;  // bytes (RLIMIT_AS)
};

// The program on the generated data, started in dir with standard output and error into
// dir/out and dir/err, the stop signals at their default action and the limits applied.
pid_t startVrk(const std::vector<std::string>& args, const fs::path& dir, const Limits& limits = {}) {
  std::vector<std::string> all = {test::vrkProgramPath().string(), "--data", test::generatedDataDir().string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls until exec.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit fileSize{limits.fileSize, limits.fileSize}, addressSpace{limits.addressSpace, limits.addressSpace};
  ::setrlimit(RLIMIT_FSIZE, &fileSize);
  ::setrlimit(RLIMIT_AS, &addressSpace);
  const int in = ::open("/dev/null", O_RDONLY);
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || outFd < 0 || errFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(outFd, 1);
  ::dup2(errFd, 2);
  ::execv(argv[0], argv.data());
  ::_exit(126);
}

// The exit status; 256 + the signal's number when a signal ended the process (not the
// shell's 128 +, which an exit status can equal); -1 when it overran the hang guard.
int waitFor(pid_t pid) {
  const auto deadline = Clock::now() + kLongestRun;
  int wait = 0;
  while (::waitpid(pid, &wait, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wait, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(wait)) return 256 + WTERMSIG(wait);
  return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}

test::ProgramRun runVrk(const std::vector<std::string>& args, const fs::path& dir, const Limits& limits = {}) {
  const int status = waitFor(startVrk(args, dir, limits));
  return {status, test::readFile(dir / "out"), test::readFile(dir / "err")};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The ticks of a --frame-hashes file; fails the test on any line that is not "tick hash".
std::vector<long long> hashTicks(const fs::path& path) {
  const std::string text = test::readFile(path);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "a cut last line";
  std::vector<long long> ticks;
  for (const std::string& line : lines(text)) {
    long long tick = 0;
    char hash[17] = "";
    int used = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "%lld %16[0-9a-f]%n", &tick, hash, &used), 2) << line;
    EXPECT_EQ(static_cast<size_t>(used), line.size()) << line;
    EXPECT_EQ(std::string(hash).size(), 16u) << line;
    ticks.push_back(tick);
  }
  return ticks;
}

// What a capture file holds when decoded to its end.
struct Decoded {
  bool opened = false;
  int pictures = 0;       // video frames decoded
  double seconds = 0.0;   // the container's duration
};

Decoded decodeCapture(const fs::path& path) {
  Decoded out;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(input, nullptr) < 0) {
    avformat_close_input(&input);
    return out;
  }
  out.opened = true;
  out.seconds = input->duration == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(input->duration) / AV_TIME_BASE;
  const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* decoder = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, input->streams[video]->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) ++out.pictures;
  };
  while (av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == video) avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    take();
  }
  avcodec_send_packet(codec, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&input);
  return out;
}

size_t lineCount(const fs::path& path) { return lines(test::readFile(path)).size(); }

// A signal in the middle of the show, once a second of it was presented: the run ends
// through the show's own end with the shell's status for that signal; the hash log and the
// step times are whole up to the last frame; a capture is a complete file of every tick.
TEST(RunStops, StopSignalEndsTheRunWithEverythingWritten) {
  const struct {
    int signal;
    const char* name;
    int status;
    const char* capture;  // nullptr: headless without a capture
  } cases[] = {
      {SIGINT, "SIGINT", 130, nullptr},
      {SIGTERM, "SIGTERM", 143, nullptr},
      {SIGHUP, "SIGHUP", 129, nullptr},
      {SIGINT, "SIGINT", 130, "show.mkv"},
      {SIGTERM, "SIGTERM", 143, "show.mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.capture ? c.capture : "headless"));
    test::TempDir dir;
    std::vector<std::string> args = {"--frame-hashes", "hashes.txt", "--step-times", "steps.txt"};
    args.push_back(c.capture ? "--capture" : "--headless");
    if (c.capture) args.push_back(c.capture);
    const pid_t pid = startVrk(args, dir.path());
    const auto deadline = Clock::now() + kLongestRun;
    while (lineCount(dir / "hashes.txt") < 70 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, c.signal);
    ASSERT_EQ(waitFor(pid), c.status);

    const std::vector<std::string> err = lines(test::readFile(dir / "err"));
    ASSERT_FALSE(err.empty());
    long long stopTick = 0;
    char name[16] = "";
    ASSERT_EQ(std::sscanf(err.back().c_str(), "vrk: interrupted by %15s at tick %lld", name, &stopTick), 2)
        << err.back();
    EXPECT_STREQ(name, c.name);
    const std::string out = test::readFile(dir / "out");
    EXPECT_EQ(out.find("Version 0.6"), std::string::npos);  // no banner: the show did not end

    const std::vector<long long> ticks = hashTicks(dir / "hashes.txt");
    ASSERT_GE(ticks.size(), 70u);
    EXPECT_LE(ticks.back(), stopTick);
    const std::vector<std::string> steps = lines(test::readFile(dir / "steps.txt"));
    ASSERT_FALSE(steps.empty());
    long long totalTicks = 0, totalFrames = 0;
    ASSERT_EQ(std::sscanf(steps.back().c_str(), "total\t-\t%lld\t%lld", &totalTicks, &totalFrames), 2)
        << steps.back();
    EXPECT_EQ(totalTicks, stopTick);
    EXPECT_EQ(totalFrames, static_cast<long long>(ticks.size()));

    if (c.capture) {
      const Decoded decoded = decodeCapture(dir / c.capture);
      ASSERT_TRUE(decoded.opened);
      // One picture per tick from the first frame to the last, and the file knows its length.
      const long long pictures = ticks.back() - ticks.front() + 1;
      EXPECT_EQ(decoded.pictures, pictures);
      EXPECT_NEAR(decoded.seconds, static_cast<double>(pictures) / 70.0, 0.1);
    }
  }
}

// Every output file is checked: a failure ends the run with one line naming the file and
// status 255, and what the file holds stays readable (whole lines, complete pictures).
TEST(RunStops, OutputThatCannotBeWrittenEndsTheRun) {
  const rlim_t kSmallFile = 8192;
  const struct {
    const char* what;
    std::vector<std::string> args;
    rlim_t fileSize;
    std::string begins, ends;  // the error stream's last line, DIR for the run's folder
  } cases[] = {
      {"hash log on a full device", {"--headless", "--frame-hashes", "/dev/full"}, RLIM_INFINITY,
       "vrk: cannot write /dev/full: ", "No space left on device"},
      {"hash log in a missing folder", {"--headless", "--frame-hashes", "none/hashes.txt"}, RLIM_INFINITY,
       "vrk: cannot write DIR/none/hashes.txt: ", "No such file or directory"},
      {"step times in a missing folder", {"--headless", "--step-times", "none/steps.txt"}, RLIM_INFINITY,
       "vrk: cannot write DIR/none/steps.txt: ", "No such file or directory"},
      {"step times on a full device", {"--headless", "--hold", "escape@10", "--step-times", "/dev/full"},
       RLIM_INFINITY, "vrk: cannot write /dev/full: ", "No space left on device"},
      {"hash log past a file-size limit", {"--headless", "--frame-hashes", "hashes.txt"}, kSmallFile,
       "vrk: cannot write DIR/hashes.txt: ", "File too large"},
      {"capture past a file-size limit", {"--capture", "show.mkv"}, 4 * kSmallFile,
       "vrk: capture stopped: cannot write DIR/show.mkv: ", "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const test::ProgramRun run = runVrk(c.args, dir.path(), {c.fileSize, RLIM_INFINITY});
    EXPECT_EQ(run.status, 255);
    const std::vector<std::string> err = lines(run.err);
    ASSERT_FALSE(err.empty());
    std::string begins = c.begins;
    const size_t at = begins.find("DIR");
    if (at != std::string::npos) begins.replace(at, 3, fs::canonical(dir.path()).string());
    EXPECT_EQ(err.back().rfind(begins, 0), 0u) << err.back();
    EXPECT_TRUE(err.back().ends_with(c.ends)) << err.back();
    if (fs::exists(dir / "hashes.txt")) {
      EXPECT_LE(fs::file_size(dir / "hashes.txt"), kSmallFile);
      EXPECT_FALSE(hashTicks(dir / "hashes.txt").empty());
    }
  }
}

// The child has not ended yet (it is left to waitFor).
bool running(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits until the file holds text, while the child runs.
void waitForText(pid_t pid, const fs::path& file, const std::string& text) {
  while (test::readFile(file).find(text) == std::string::npos && running(pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A tmpfs of the given size mounted on a folder for the test's life; mounted() is false
// where the test may not mount one.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, const char* size) : folder_(folder) {
    fs::create_directory(folder_);
    const std::string options = std::string("size=") + size;
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(folder_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

// Whatever cuts a capture short leaves a file that decodes, with every picture written
// before the cut: a full disk or a file-size limit (the file stops where the writes failed),
// a signal while the show runs (every frame presented is in it), a signal during the
// finish (the file closes at once with what was encoded), and a run that ends before its
// first frame (no file, and a line says so).
TEST(RunStops, CutCapturesDecode) {
  enum class Cut { SmallDisk, FileSizeLimit, SignalWhileRunning, SignalWhileFinishing, NoFrame };
  const struct {
    Cut cut;
    const char* name;
    std::vector<std::string> args;  // besides --capture and --frame-hashes
  } causes[] = {
      {Cut::SmallDisk, "small disk", {}},
      {Cut::FileSizeLimit, "file-size limit", {}},
      {Cut::SignalWhileRunning, "signal while running", {}},
      {Cut::SignalWhileFinishing, "signal while finishing", {"--hold", "escape@210", "--capture-scale", "8"}},
      {Cut::NoFrame, "no frame", {"--part", "tunnel", "--hold", "escape@200"}},
  };
  constexpr rlim_t kLimit = 1 << 20;
  for (const char* name : {"c.mkv", "c.mp4", "c.webm"}) {
    for (const auto& cause : causes) {
      SCOPED_TRACE(std::string(name) + ", " + cause.name);
      test::TempDir dir;
      SmallDisk disk(dir / "disk", "1m");
      if (cause.cut == Cut::SmallDisk && !disk.mounted()) {
        std::printf("no tmpfs can be mounted here: the small disk case is left out\n");
        continue;
      }
      const fs::path file = (cause.cut == Cut::SmallDisk ? dir / "disk" : dir.path()) / name;
      std::vector<std::string> args = {"--capture", file.string(), "--frame-hashes", "hashes.txt"};
      args.insert(args.end(), cause.args.begin(), cause.args.end());
      const pid_t pid = startVrk(args, dir.path(), {cause.cut == Cut::FileSizeLimit ? kLimit : RLIM_INFINITY});
      if (cause.cut == Cut::SignalWhileRunning) {
        while (lineCount(dir / "hashes.txt") < 140 && running(pid)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGINT);
      }
      // A finish that takes less than a second is not announced and ends by itself.
      bool finishCut = false;
      if (cause.cut == Cut::SignalWhileFinishing) {
        waitForText(pid, dir / "err", "vrk: finishing capture");
        finishCut = running(pid);
        ::kill(pid, SIGINT);
      }
      const int status = waitFor(pid);
      const std::vector<std::string> err = lines(test::readFile(dir / "err"));
      ASSERT_FALSE(err.empty());
      const std::vector<long long> ticks = hashTicks(dir / "hashes.txt");
      if (cause.cut == Cut::NoFrame) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err.back(), "vrk: no frame was captured: " + file.string() + " removed");
        EXPECT_FALSE(fs::exists(file));
        continue;
      }
      const Decoded decoded = decodeCapture(file);
      ASSERT_TRUE(decoded.opened);
      ASSERT_FALSE(ticks.empty());
      const long long presented = ticks.back() - ticks.front() + 1;  // one picture per tick
      switch (cause.cut) {
        case Cut::SmallDisk:
        case Cut::FileSizeLimit:
          EXPECT_EQ(status, 255);
          EXPECT_TRUE(err.back().starts_with("vrk: capture stopped: cannot write ")) << err.back();
          EXPECT_GT(decoded.pictures, 0);
          EXPECT_LE(decoded.pictures, presented);
          break;
        case Cut::SignalWhileRunning:
          EXPECT_EQ(status, 130);
          EXPECT_EQ(decoded.pictures, presented);
          break;
        default:
          if (!finishCut) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(decoded.pictures, presented);
            break;
          }
          EXPECT_EQ(status, 130);
          EXPECT_EQ(err.back(), "vrk: interrupted by SIGINT after the show's end");
          EXPECT_GT(decoded.pictures, 0);
          EXPECT_LE(decoded.pictures, presented);
          break;
      }
      std::printf("%s, %s: %d of %lld pictures\n", name, cause.name, decoded.pictures, presented);
    }
  }
}

// PNG frames past a file-size limit: the frame that did not fit is named and left out, the
// frames before it are complete pictures.
TEST(RunStops, PngFramesPastAFileSizeLimitKeepTheCompleteOnes) {
  test::TempDir dir;
  const rlim_t limit = 20 * 1024;  // the first pictures of the show fit, later ones do not
  const test::ProgramRun run = runVrk({"--capture", "frames"}, dir.path(), {limit, RLIM_INFINITY});
  EXPECT_EQ(run.status, 255);
  const std::vector<std::string> err = lines(run.err);
  ASSERT_FALSE(err.empty());
  char file[64] = "";
  const std::string prefix = "vrk: capture stopped: cannot write " + fs::canonical(dir.path()).string() + "/frames/";
  ASSERT_EQ(err.back().rfind(prefix, 0), 0u) << err.back();
  ASSERT_EQ(std::sscanf(err.back().c_str() + prefix.size(), "%63[0-9.png]: File too large", file), 1) << err.back();
  EXPECT_FALSE(fs::exists(dir / "frames" / file));
  int complete = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "frames")) {
    const std::string bytes = test::readFile(entry.path());
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << entry.path();  // the closing chunk
    ++complete;
  }
  EXPECT_GT(complete, 0);
}

// Under a memory limit every run that gets as far as the program ends either normally or
// with an allocation failure report of the error handler: never an abort or another
// subsystem's message. The limits step through the range where start-up and the loads
// run out of memory, found from the smallest limit a whole run needs.
TEST(RunStops, MemoryLimitGivesTheAllocationFailureReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
#else
  constexpr rlim_t kMegabyte = 1 << 20;
  // Headless, and capturing (the encoder's thread is refused where memory is short).
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--headless", "--hold", "escape@10"},
                                               std::vector<std::string>{"--capture", "a.mkv", "--hold", "escape@10"}}) {
    SCOPED_TRACE(args[0]);
    test::TempDir dir;
    auto run = [&](rlim_t megabytes) { return runVrk(args, dir.path(), {RLIM_INFINITY, megabytes * kMegabyte}); };
    rlim_t enough = 64;
    while (enough <= 4096 && run(enough).status != 0) enough += 16;
    ASSERT_LE(enough, 4096u) << "no memory limit lets the show run";
    int reports = 0;
    for (rlim_t megabytes = enough > 36 ? enough - 36 : 1; megabytes < enough; megabytes += 3) {
      SCOPED_TRACE(std::to_string(megabytes) + " MB");
      const test::ProgramRun result = run(megabytes);
      if (result.status == 0) continue;
      // Below some limit the libraries cannot even be loaded or set up (their constructors
      // may crash): the program never starts.
      const bool neverStarted = result.status == 127 || result.status == 256 + SIGSEGV;
      if (result.out.empty() && neverStarted) continue;
      EXPECT_EQ(result.status, 255) << result.err;
      // The error handler's report, the 3D Studio reader's own one for its frame tracks, or
      // the capture's line: its thread or its encoder refused memory.
      bool allocation = false;
      for (const char* line : {"vrk: cannot start the capture thread: ", "vrk: capture stopped: out of memory\n",
                               "Cannot allocate memory\n"}) {
        allocation = allocation || result.err.find(line) != std::string::npos;
      }
      for (const char* text : {".VRK. - Error Handler -\nmalloc failure - ", ".VRK. - Error Handler -\nInit failure - ",
                               "Error Handler -\n  Failed to allocated "}) {
        allocation = allocation || result.out.find(text) != std::string::npos;
      }
      EXPECT_TRUE(allocation) << result.out << result.err;
      EXPECT_EQ(result.err.find("endommage"), std::string::npos) << result.err;  // not a damaged file
      reports += allocation;
    }
    EXPECT_GT(reports, 0);
  }
#endif
}

}  // namespace
}  // namespace vrk
