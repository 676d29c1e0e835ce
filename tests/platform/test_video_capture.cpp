// Captures of short runs of the show on the generated data, read back with the same
// libraries: equal runs decode to equal pictures and samples, the music lasts as long as
// the pictures; starting at a part reaches the frames of a whole run; the part list; the
// capture options refused before anything runs; the progress line.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vrkdata/data_fixture.h"
#include "platform/platform.h"
#include "platform/video_formats.h"
#include "program/options.h"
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
  AVCodecID videoCodecId = AV_CODEC_ID_NONE;
  AVRational frameRate{0, 1};
  double seconds = 0;                 // the container's duration
  std::vector<uint64_t> frameHashes;  // of each decoded picture's planes
  std::vector<uint64_t> rgbHashes;    // of each picture as packed 8-bit RGB
  std::vector<int16_t> samples;       // interleaved stereo
  int sampleRate = 0;
  std::string error;
};

// The decoded picture as packed 8-bit RGB, hashed.
uint64_t hashAsRgb(const AVFrame* frame) {
  SwsContext* toRgb = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_RGB24,
                                     SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
  uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {frame->width * 3};
  sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(toRgb);
  return hashFrame(rgb.data(), rgb.size());
}

// The pictures of a PNG capture as packed 8-bit RGB, hashed, one per tick from the first
// frame's to the last frame's: a frame shows until the next.
std::vector<uint64_t> pngHashesPerTick(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<uint64_t> hashes;
  for (size_t i = 0; i < files.size(); ++i) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, files[i].c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    const int64_t tick = std::stoll(files[i].stem().string());
    const int64_t until = i + 1 < files.size() ? std::stoll(files[i + 1].stem().string()) : tick + 1;
    hashes.insert(hashes.end(), static_cast<size_t>(until - tick), hashFrame(rgb.data(), rgb.size()));
  }
  return hashes;
}

void takeFrames(AVCodecContext* codec, AVFrame* frame, Decoded& out) {
  while (avcodec_receive_frame(codec, frame) == 0) {
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
      out.rgbHashes.push_back(hashAsRgb(frame));
      std::vector<uint8_t> bytes;
      const auto format = static_cast<AVPixelFormat>(frame->format);
      const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
      for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->data[plane]; ++plane) {
        // Chroma planes (1 and 2 of a YUV picture) may have fewer rows and narrower ones.
        const bool chroma = (plane == 1 || plane == 2) && !(layout->flags & AV_PIX_FMT_FLAG_RGB);
        const int rows = chroma ? AV_CEIL_RSHIFT(frame->height, layout->log2_chroma_h) : frame->height;
        const int rowBytes = av_image_get_linesize(format, frame->width, plane);
        for (int y = 0; y < rows; ++y) {
          const uint8_t* row = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane];
          bytes.insert(bytes.end(), row, row + rowBytes);
        }
      }
      out.frameHashes.push_back(hashFrame(bytes.data(), bytes.size()));
    } else if (frame->format == AV_SAMPLE_FMT_S16) {
      const auto* data = reinterpret_cast<const int16_t*>(frame->data[0]);
      out.samples.insert(out.samples.end(), data, data + static_cast<size_t>(frame->nb_samples) * 2);
    }  // lossy music decodes to floats, not compared
  }
}

Decoded decodeCapture(const fs::path& path) {
  Decoded out;
  av_log_set_level(AV_LOG_ERROR);  // the Opus decoder's notes on its first samples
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
      out.videoCodecId = parameters->codec_id;
      out.frameRate = input->streams[i]->avg_frame_rate;
    } else {
      out.audioCodec = decoder->name;
      out.sampleRate = parameters->sample_rate;
    }
  }
  if (input->duration != AV_NOPTS_VALUE) out.seconds = static_cast<double>(input->duration) / AV_TIME_BASE;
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

AVCodecID encoderId(const char* name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  return codec ? codec->id : AV_CODEC_ID_NONE;
}

// The hash of the frame shown at each tick from the first frame's to the last frame's: a
// frame stays until the next one.
std::vector<uint64_t> hashesPerTick(const std::vector<std::pair<int64_t, std::string>>& frames) {
  std::vector<uint64_t> hashes;
  for (size_t i = 0; i < frames.size(); ++i) {
    const int64_t until = i + 1 < frames.size() ? frames[i + 1].first : frames[i].first + 1;
    hashes.insert(hashes.end(), static_cast<size_t>(until - frames[i].first), std::stoull(frames[i].second, nullptr, 16));
  }
  return hashes;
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
  EXPECT_EQ(first.videoCodecId, encoderId(videoFormatOf("show.mkv")->video));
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

// A capture with smooth motion: pictures at its rate (60 a second by default) over the same
// time, and the very music of the capture at 70 pictures a second, sample for sample.
TEST(VideoCapture, SmoothCaptureHasItsRatesPicturesAndTheSameSound) {
  test::TempDir dir;
  // Two seconds of the credits scene, then Escape hurries through the rest of the show.
  const std::vector<std::string> span = {"--part", "credits scene", "--hold", "escape@4012", "--capture"};
  Decoded runs[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path file = dir / (i == 0 ? "exact.mkv" : "smooth.mkv");
    std::vector<std::string> args = span;
    args.push_back(file.string());
    if (i == 1) args.push_back("--smooth");
    const test::ProgramRun run = runVrk(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    runs[i] = decodeCapture(file);
    ASSERT_EQ(runs[i].error, "");
  }
  const Decoded& exact = runs[0];
  const Decoded& smooth = runs[1];
  EXPECT_EQ(exact.frameRate.num, 70);
  EXPECT_EQ(smooth.frameRate.num, 60);
  EXPECT_EQ(smooth.frameRate.den, 1);
  EXPECT_NEAR(static_cast<double>(smooth.frameHashes.size()), static_cast<double>(exact.frameHashes.size()) * 60.0 / 70.0, 2.0);
  EXPECT_NEAR(smooth.seconds, exact.seconds, 0.05);
  ASSERT_FALSE(exact.samples.empty());
  EXPECT_TRUE(smooth.samples == exact.samples);
}

// Every lossless video codec of the table gives back, tick by tick, the very pictures of
// the PNG frames of the same run (the frames' colours widened to 8 bits), with the same music.
TEST(VideoCapture, LosslessCapturesDecodeToTheFramesShown) {
  test::TempDir dir;
  const std::vector<std::string> span = {"--hold", "escape@400", "--capture"};
  std::vector<std::string> args = span;
  args.push_back((dir / "frames").string());
  ASSERT_EQ(runVrk(args, dir.path()).status, 0);
  const std::vector<uint64_t> shown = pngHashesPerTick(dir / "frames");
  ASSERT_FALSE(shown.empty());
  std::vector<int16_t> firstSamples;
  for (const VideoFormat& format : videoFormats()) {
    if (format.audioBitRate != 0) continue;
    SCOPED_TRACE(format.video);
    const fs::path file = dir / (std::string(format.video) + format.extension);
    args = span;
    args.insert(args.end(), {file.string(), "--capture-codec", format.video});
    const test::ProgramRun run = runVrk(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const Decoded decoded = decodeCapture(file);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.videoCodecId, encoderId(format.video));
    EXPECT_TRUE(decoded.rgbHashes == shown);
    if (firstSamples.empty()) firstSamples = decoded.samples;
    EXPECT_TRUE(decoded.samples == firstSamples);
    fs::remove(file);
  }
  EXPECT_FALSE(firstSamples.empty());
}

// A run that ends early (Escape held from tick 100 hurries through the show) leaves in each
// kind of file the table names a complete file: the trailer with the duration is written,
// every picture decodes.
TEST(VideoCapture, ShortRunsEndInCompleteFiles) {
  test::TempDir dir;
  for (const VideoFormat* kind : videoFileKinds()) {
    const std::string name = std::string("a") + kind->extension;
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    const fs::path hashFile = dir / "hashes.txt";
    const test::ProgramRun run =
        runVrk({"--hold", "escape@100", "--capture", file.string(), "--frame-hashes", hashFile.string()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const Decoded decoded = decodeCapture(file);
    ASSERT_EQ(decoded.error, "");
    const size_t ticks = hashesPerTick(readHashes(hashFile)).size();
    EXPECT_EQ(decoded.frameHashes.size(), ticks);
    // The duration of the pictures, give or take an audio frame at the end.
    EXPECT_NEAR(decoded.seconds, static_cast<double>(ticks) / 70.0, 0.05);
  }
}

// A write that fails while capturing (a file-size limit, a full disk) stops the capture with
// one line naming the file, and the run ends with a failure status.
TEST(VideoCapture, WriteFailuresNameTheFile) {
  test::TempDir dir;
  fs::create_directory(dir / "frames");
  fs::create_symlink("/dev/full", dir / "full.mp4");
  const std::string base = fs::absolute(dir.path()).string();
  const struct {
    const char* limit;    // ulimit -f, blocks
    const char* capture;  // --capture
    std::string err;      // the line's beginning
    const char* reason;   // its end
  } cases[] = {
      {"unlimited", "full.mp4", "vrk: capture stopped: cannot write " + base + "/full.mp4: ", "No space left on device\n"},
      {"200", "limited.mkv", "vrk: capture stopped: cannot write " + base + "/limited.mkv: ", "File too large\n"},
      {"1", "frames", "vrk: capture stopped: cannot write " + base + "/frames/000000", ".png: File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capture);
    // The limit is set and its signal ignored in a shell that then becomes the program.
    const std::string script = std::string("ulimit -f ") + c.limit + "; trap \"\" XFSZ; exec \"$0\" \"$@\"";
    const test::ProgramRun run = test::runProgram(
        "/bin/sh",
        {"-c", script, test::vrkProgramPath().string(), "--data", test::generatedDataDir().string(), "--hold",
         "escape@100", "--capture", c.capture},
        dir.path());
    EXPECT_NE(run.status, 0);
    const size_t at = run.err.find(c.err);
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string line = run.err.substr(at, run.err.find('\n', at) + 1 - at);
    EXPECT_TRUE(line.ends_with(c.reason)) << line;
  }
}

TEST(VideoFormats, ExtensionsAndCodecsAreFoundInTheTable) {
  std::string error;
  EXPECT_EQ(videoFormatOf("SHOW.MKV"), &videoFormats()[0]);
  EXPECT_EQ(videoFormatOf("show.mkv.txt"), nullptr);
  EXPECT_EQ(videoFormatOf("show.mkv", "", error), videoFormatOf("show.mkv"));
  EXPECT_STREQ(videoFormatOf("a.mkv", "ffv1", error)->video, "ffv1");
  EXPECT_STREQ(videoFormatOf("a.mp4")->container, "mp4");
  EXPECT_EQ(videoFormatOf("a.mp4", "ffv1", error), nullptr);
  EXPECT_EQ(error, ".mp4 captures take the video codecs libx264, not ffv1");
  EXPECT_EQ(videoFormatOf("a.avi", "", error), nullptr);
  EXPECT_EQ(error, "a capture file needs the extension " + videoExtensionList() + ": a.avi");
}

// A new kind of capture file is one row: the look-ups, the messages and the help text all
// take it from the table, shown here with a trial row added to a copy of the program's.
TEST(VideoFormats, ATrialRowReachesTheLookUpsMessagesAndHelp) {
  std::vector<VideoFormat> table(videoFormats().begin(), videoFormats().end());
  table.push_back({".avi", "avi", "", "ffv1", "bgr0", "", "flac", 0, "trial FFV1 and FLAC"});
  const VideoFormat& trial = table.back();
  std::string error;
  EXPECT_EQ(videoFormatOf("SHOW.AVI", table), &trial);
  EXPECT_EQ(videoFormatOf("show.avi", "ffv1", error, table), &trial);
  EXPECT_EQ(videoFileKinds(table).back(), &trial);
  EXPECT_EQ(videoFileKinds(table).size(), videoFileKinds().size() + 1);
  const std::string extensions = videoExtensionList(table);
  EXPECT_EQ(extensions, videoExtensionList().replace(videoExtensionList().rfind(" or "), 4, ", ") + " or .avi");
  EXPECT_EQ(videoFormatOf("a.mov", "", error, table), nullptr);
  EXPECT_EQ(error, "a capture file needs the extension " + extensions + ": a.mov");
  EXPECT_EQ(videoFormatOf("a.avi", "ffvhuff", error, table), nullptr);
  EXPECT_EQ(error, ".avi captures take the video codecs ffv1, not ffvhuff");
  EXPECT_NE(captureFormatsHelp("  ", table).find("  .avi   trial FFV1 and FLAC\n         codecs: ffv1\n"),
            std::string::npos)
      << captureFormatsHelp("  ", table);
  EXPECT_EQ(videoFormatOf("show.avi"), nullptr);  // the program's own table is untouched
}

// A row this FFmpeg cannot honour fails only when a capture starts; catch it here.
TEST(VideoFormats, EveryRowNamesEncodersPixelsAndSettingsThisFfmpegTakes) {
  for (const VideoFormat& format : videoFormats()) {
    SCOPED_TRACE(format.video);
    EXPECT_TRUE(av_guess_format(format.container, nullptr, nullptr));
    EXPECT_EQ(encoderId(format.audio) != AV_CODEC_ID_NONE, true) << format.audio;
    const AVCodec* video = avcodec_find_encoder_by_name(format.video);
    ASSERT_TRUE(video);
    const AVPixelFormat pixels = av_get_pix_fmt(format.pixels);
    ASSERT_NE(pixels, AV_PIX_FMT_NONE);
    bool taken = false;
    for (const AVPixelFormat* p = video->pix_fmts; p && *p != AV_PIX_FMT_NONE; ++p) taken = taken || *p == pixels;
    EXPECT_TRUE(taken) << format.pixels;
    AVDictionary* settings = nullptr;
    EXPECT_GE(av_dict_parse_string(&settings, format.videoOptions, "=", ":", 0), 0);
    av_dict_free(&settings);
  }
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
       "vrk: --capture takes a folder for PNG frames or a file ending in " + videoExtensionList() + ", not " +
           base + "/show.avi\n"},
      {{"--capture", "afile/show.mkv"}, "vrk: cannot write " + base + "/afile/show.mkv: Not a directory\n"},
      {{"--capture", "nowhere/show.mkv"}, "vrk: cannot write " + base + "/nowhere/show.mkv: No such file or directory\n"},
      {{"--capture", "show.mkv", "--capture-codec", "mpeg2video"},
       "vrk: .mkv captures take the video codecs " + videoCodecList(".mkv") + ", not mpeg2video\n"},
      {{"--capture", "frames", "--capture-codec", "ffv1"}, "vrk: --capture-codec needs --capture FILE\n"},
      {{"--capture-codec", "ffv1"}, "vrk: --capture-codec needs --capture FILE\n"},
      {{"--capture", "afile/frames"}, "vrk: cannot create capture directory " + base + "/afile/frames: Not a directory\n"},
      {{"--capture="}, "vrk: --capture needs FILE|DIR, not an empty value\n"},
      {{"--part", ""}, "vrk: --part needs NAME, not an empty value\n"},
      {{"--hold", "escape@99999999999999999999"},
       "vrk: --hold needs KEY@FROM or KEY@FROM-TO (ticks), not \"escape@99999999999999999999\"\n"},
      {{"--capture", "show.mkv", "--capture-scale", "16", "--remaster", "5"},
       "vrk: --capture-scale 16 with --remaster 5 asks for 25600x19200 pictures, too large for FFmpeg\n"},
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
  EXPECT_FALSE(fs::exists(dir / "frames"));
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
