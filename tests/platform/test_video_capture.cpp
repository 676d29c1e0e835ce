// Captures of short runs of the show on the generated data, read back with the same
// libraries: equal runs decode to equal pictures and samples, the music lasts as long as
// the pictures; starting at a part reaches the frames of a whole run; the part list; the
// capture options refused before anything runs; the progress line.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vrkdata/data_fixture.h"
#include "platform/platform.h"
#include "program/show.h"
#include "test_util.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

test::ProgramRun runVrk(const std::vector<std::string>& args, const fs::path& directory) {
  std::vector<std::string> all = {"--data", test::generatedDataDir().string()};
  all.insert(all.end(), args.begin(), args.end());
  return test::runProgram(test::vrkProgramPath(), all, directory);
}

// What a capture file decodes to.
struct Decoded {
  std::string videoCodec, audioCodec;
  AVRational frameRate{0, 1};
  std::vector<uint64_t> frameHashes;  // of each decoded picture's planes
  std::vector<int16_t> samples;       // interleaved stereo
  int sampleRate = 0;
  std::string error;
};

void takeFrames(AVCodecContext* codec, AVFrame* frame, Decoded& out) {
  while (avcodec_receive_frame(codec, frame) == 0) {
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
      std::vector<uint8_t> bytes;
      for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->data[plane]; ++plane) {
        const int rowBytes = frame->format == AV_PIX_FMT_0RGB32 ? frame->width * 4 : frame->width;
        for (int y = 0; y < frame->height; ++y) {
          const uint8_t* row = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane];
          bytes.insert(bytes.end(), row, row + rowBytes);
        }
      }
      out.frameHashes.push_back(hashFrame(bytes.data(), bytes.size()));
    } else if (frame->format == AV_SAMPLE_FMT_S16) {
      const auto* data = reinterpret_cast<const int16_t*>(frame->data[0]);
      out.samples.insert(out.samples.end(), data, data + static_cast<size_t>(frame->nb_samples) * 2);
    } else {
      out.error = "unexpected sample format";
    }
  }
}

Decoded decodeCapture(const fs::path& path) {
  Decoded out;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(input, nullptr) < 0) {
    out.error = "cannot open";
    avformat_close_input(&input);
    return out;
  }
  std::vector<AVCodecContext*> codecs(input->nb_streams, nullptr);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters* parameters = input->streams[i]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    codecs[i] = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codecs[i], parameters);
    avcodec_open2(codecs[i], decoder, nullptr);
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
      out.videoCodec = decoder->name;
      out.frameRate = input->streams[i]->avg_frame_rate;
    } else {
      out.audioCodec = decoder->name;
      out.sampleRate = parameters->sample_rate;
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(input, packet) >= 0) {
    AVCodecContext* codec = codecs[static_cast<size_t>(packet->stream_index)];
    avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    takeFrames(codec, frame, out);
  }
  for (AVCodecContext* codec : codecs) {
    avcodec_send_packet(codec, nullptr);
    takeFrames(codec, frame, out);
    avcodec_free_context(&codec);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&input);
  return out;
}

// "tick hash" lines of a --frame-hashes file.
std::vector<std::pair<int64_t, std::string>> readHashes(const fs::path& path) {
  std::vector<std::pair<int64_t, std::string>> lines;
  std::istringstream in(test::readFile(path));
  int64_t tick = 0;
  std::string hash;
  while (in >> tick >> hash) lines.emplace_back(tick, hash);
  return lines;
}

TEST(VideoCapture, EqualRunsDecodeEquallyWithTheMusicAsLongAsThePictures) {
  test::TempDir dir;
  // The first part for two seconds, then Escape hurries through the rest of the show.
  const std::vector<std::string> span = {"--hold", "escape@140"};
  Decoded runs[2];
  std::vector<std::pair<int64_t, std::string>> hashes;
  for (int i = 0; i < 2; ++i) {
    const fs::path file = dir / ("run" + std::to_string(i) + ".mkv");
    std::vector<std::string> args = span;
    args.insert(args.end(), {"--capture", file.string(), "--frame-hashes", (dir / "hashes.txt").string()});
    const test::ProgramRun run = runVrk(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    runs[i] = decodeCapture(file);
    ASSERT_EQ(runs[i].error, "");
    if (i == 0) hashes = readHashes(dir / "hashes.txt");
  }
  const Decoded& first = runs[0];
  EXPECT_EQ(first.videoCodec, "ffv1");
  EXPECT_EQ(first.audioCodec, "flac");
  EXPECT_EQ(first.frameRate.num, 70);
  EXPECT_EQ(first.frameRate.den, 1);
  EXPECT_EQ(first.sampleRate, 48000);
  // One picture per tick from the first presented frame to the last.
  ASSERT_FALSE(hashes.empty());
  EXPECT_EQ(static_cast<int64_t>(first.frameHashes.size()), hashes.back().first - hashes.front().first + 1);
  // The music of those ticks, within one picture's time.
  const double seconds = static_cast<double>(first.frameHashes.size()) / 70.0;
  EXPECT_NEAR(static_cast<double>(first.samples.size() / 2), seconds * 48000.0, 48000.0 / 70.0);
  // The music is really there: the first module plays during the intro.
  EXPECT_TRUE(std::any_of(first.samples.begin(), first.samples.end(), [](int16_t s) { return s != 0; }));
  EXPECT_EQ(first.frameHashes, runs[1].frameHashes);
  EXPECT_EQ(first.samples, runs[1].samples);
}

TEST(VideoCapture, SharingFormatsHoldTheirCodecsAndEnlargedPictures) {
  test::TempDir dir;
  const struct {
    const char* name;
    const char* video;
    const char* audio;
  } cases[] = {{"a.mp4", "h264", "aac"}, {"a.webm", "vp9", "opus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    const test::ProgramRun run = runVrk({"--hold", "escape@20", "--capture", file.string(), "--capture-scale", "2"},
                                        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    AVFormatContext* input = nullptr;
    ASSERT_GE(avformat_open_input(&input, file.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    ASSERT_EQ(input->nb_streams, 2u);
    const AVCodecParameters* video = input->streams[0]->codecpar;
    EXPECT_STREQ(avcodec_get_name(video->codec_id), c.video);
    EXPECT_EQ(video->width, 640);
    EXPECT_EQ(video->height, 480);
    EXPECT_STREQ(avcodec_get_name(input->streams[1]->codecpar->codec_id), c.audio);
    avformat_close_input(&input);
  }
}

// The parts before the starting one play unseen without drawing: what they leave for it (the
// random numbers drawn for their frames, the counters, the music) is what a whole run leaves.
TEST(ShowParts, StartingAtAPartReachesTheFramesOfAWholeRun) {
  const struct {
    const char* hold;                // Escape from there on: the runs end soon after
    int number;                      // the part started at
    std::vector<std::string> names;  // what names it
  } cases[] = {
      {"escape@1900", 2, {"2", "Picture IM182", "picture"}},
      {"escape@6300", 5, {"fan"}},  // after three scene and picture parts with noise and jitter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    test::TempDir dir;
    const std::vector<std::string> span = {"--headless", "--hold", c.hold};
    std::vector<std::string> whole = span;
    whole.insert(whole.end(), {"--frame-hashes", (dir / "whole.txt").string()});
    ASSERT_EQ(runVrk(whole, dir.path()).status, 0);
    const auto wholeHashes = readHashes(dir / "whole.txt");

    std::vector<std::string> list = span;
    list.push_back("--list-parts");
    const test::ProgramRun listed = runVrk(list, dir.path());
    ASSERT_EQ(listed.status, 0);
    int number = 0;
    long long startTick = 0;
    char name[64] = "";
    std::istringstream lines(listed.out);
    std::string line;
    for (int i = 0; i < c.number; ++i) std::getline(lines, line);
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %lld %63[^\n]", &number, &startTick, name), 3) << line;
    ASSERT_EQ(number, c.number);

    for (const std::string& part : c.names) {
      SCOPED_TRACE(part);
      std::vector<std::string> args = span;
      args.insert(args.end(), {"--part", part, "--frame-hashes", (dir / "part.txt").string()});
      ASSERT_EQ(runVrk(args, dir.path()).status, 0);
      const auto partHashes = readHashes(dir / "part.txt");
      ASSERT_FALSE(partHashes.empty());
      // Nothing is shown before the part; its first frame is the whole run's first frame after
      // the part's start, and every frame after it is the same.
      EXPECT_GT(partHashes.front().first, startTick);
      const auto from = std::find_if(wholeHashes.begin(), wholeHashes.end(),
                                     [&](const auto& entry) { return entry.first > startTick; });
      ASSERT_EQ(static_cast<size_t>(wholeHashes.end() - from), partHashes.size());
      EXPECT_TRUE(std::equal(partHashes.begin(), partHashes.end(), from));
    }
  }
}

TEST(ShowParts, ListHoldsTheRunStepsInOrderWithRisingTicks) {
  test::TempDir dir;
  // Escape from tick 10, after the sound set-up screen (a key held from tick 0 answers it).
  const test::ProgramRun run = runVrk({"--list-parts", "--hold", "escape@10"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> names;
  int count = 0;
  const ShowStep* steps = showSequence(count);
  for (int i = 0; i < count; ++i) {
    if (steps[i].kind == StepKind::Run) names.push_back(steps[i].label);
  }
  std::istringstream lines(run.out);
  std::string line;
  long long previous = -1;
  size_t index = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(index, names.size()) << line;
    int number = 0;
    long long tick = 0;
    char name[64] = "";
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %lld %63[^\n]", &number, &tick, name), 3) << line;
    EXPECT_EQ(number, static_cast<int>(index) + 1);
    EXPECT_EQ(name, names[index]);
    EXPECT_GE(tick, previous);
    previous = tick;
    ++index;
  }
  EXPECT_EQ(index, names.size());
}

TEST(ShowParts, PartsAreFoundByNumberNameOrUniqueBeginning) {
  const struct {
    const char* text;
    int part;
    const char* error;
  } cases[] = {
      {"1", 1, ""},
      {"13", 13, ""},
      {"TUNNEL", 13, ""},
      {"nouvo", 18, ""},
      {"0", 0, "--part needs a number from 1 to 19 or a name (see --list-parts)"},
      {"20", 0, "--part needs a number from 1 to 19 or a name (see --list-parts)"},
      {"serial picture", 0, "\"serial picture\" begins the names of several parts (see --list-parts)"},
      {"nowhere", 0, "no part is named \"nowhere\" (see --list-parts)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(findShowPart(c.text, error), c.part);
    EXPECT_EQ(error, c.error);
  }
}

TEST(VideoCapture, BadNamesAndPathsStopBeforeAnythingRuns) {
  test::TempDir dir;
  test::writeFile(dir / "afile", "x");
  const std::string base = fs::absolute(dir.path()).string();
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--capture", "show.avi"},
       "vrk: --capture takes a folder for PNG frames or a file ending in .mkv, .mp4 or .webm, not " + base +
           "/show.avi\n"},
      {{"--capture", "afile/show.mkv"}, "vrk: cannot write " + base + "/afile/show.mkv: Not a directory\n"},
      {{"--capture", "afile/frames"}, "vrk: cannot create capture directory " + base + "/afile/frames: Not a directory\n"},
      {{"--capture="}, "vrk: --capture needs a folder or a file name\n"},
      {{"--capture-scale", "2"}, "vrk: --capture-scale needs --capture FILE\n"},
      {{"--capture", "show.mkv", "--capture-scale", "0"}, "vrk: --capture-scale needs a whole number from 1 to 16\n"},
      {{"--part", "nowhere"}, "vrk: no part is named \"nowhere\" (see --list-parts)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ProgramRun run = runVrk(args, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");  // no loader ran
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(fs::exists(dir / "show.avi"));
  EXPECT_FALSE(fs::exists(dir / "show.mkv"));
}

TEST(CaptureProgress, LineNamesPartTickShareSpeedAndTimeLeft) {
  const struct {
    int64_t tick, first, end;
    double seconds;
    const char* text;
  } cases[] = {
      {700, 0, 7000, 1.0, "capturing tunnel, tick 700, 10%, 10.0x real time, 0:09 left"},
      {7000, 0, 7000, 20.0, "capturing tunnel, tick 7000, 100%, 5.0x real time, 0:00 left"},
      {8000, 1000, 2000, 0.0, "capturing tunnel, tick 8000, 100%, 0.0x real time"},
      {140, 0, 0, 1.0, "capturing tunnel, tick 140, 2.0x real time"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progressText("tunnel", c.tick, c.first, c.end, c.seconds), c.text);
  }
  EXPECT_EQ(progressText("", 70, 0, 0, 1.0), "capturing -, tick 70, 1.0x real time");
}

}  // namespace
}  // namespace vrk
