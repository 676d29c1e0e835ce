// The capture file: libavformat muxes, libavcodec encodes, libswscale turns RGB into the
// YUV of the sharing formats. Pictures are enlarged by whole factors here (crisp pixels);
// the 15- or 16-bit pixels widen to 8 bits as the PNG frames do. The caller's thread only
// copies each frame and its music into a short queue; a worker thread converts, encodes and
// writes them in order, so rendering and encoding share two cores.
#include "platform/video_capture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <system_error>
#include <vector>

#include "platform/stop_request.h"

namespace vrk {
namespace {

constexpr int kAudioRate = 48000;         // the sound kit's mix rate
constexpr int kDefaultAudioFrame = 1024;  // samples per audio frame for encoders that take any
constexpr size_t kQueuedJobs = 16;        // frames and music blocks the caller may be ahead
constexpr auto kFinishNoticeAfter = std::chrono::seconds(1);        // a longer finish is announced
constexpr auto kFinishPoll = std::chrono::milliseconds(20);         // how often it looks for a signal

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// One 16-bit pixel value as 0x00RRGGBB.
uint32_t pixelRgb(unsigned p, int bpp) {
  const unsigned r = bpp == 16 ? expand5((p >> 11) & 31) : expand5((p >> 10) & 31);
  const unsigned g = bpp == 16 ? expand6((p >> 5) & 63) : expand5((p >> 5) & 31);
  return (r << 16) | (g << 8) | expand5(p & 31);
}

// The first sample format the encoder takes among those the conversion below writes.
AVSampleFormat chooseSampleFormat(const AVCodec* codec) {
  const AVSampleFormat known[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16P};
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
    if (std::find(std::begin(known), std::end(known), *f) != std::end(known)) return *f;
  }
  return AV_SAMPLE_FMT_NONE;
}

// The encoders and the muxer of one file; used by one thread at a time (the worker).
class Encoder {
 public:
  Encoder(const VideoFormat& format, std::string path, int scale, int frameRate)
      : format_(format), path_(std::move(path)), scale_(scale), frameRate_(frameRate) {}
  ~Encoder() {
    if (output_ && output_->pb) avio_closep(&output_->pb);
    avformat_free_context(output_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    av_packet_free(&lastPacket_);
    sws_freeContext(toYuv_);
  }

  // Creates the file; the encoders must exist. false with a reason.
  bool open() {
    for (const char* name : {format_.video, format_.audio}) {
      if (!avcodec_find_encoder_by_name(name)) return fail(std::string("this FFmpeg has no ") + name + " encoder");
    }
    pixels_ = av_get_pix_fmt(format_.pixels);
    if (pixels_ == AV_PIX_FMT_NONE) return fail(std::string("unknown pixel format ") + format_.pixels);
    int status = avformat_alloc_output_context2(&output_, nullptr, format_.container, path_.c_str());
    if (status < 0) return fail("cannot prepare " + path_ + ": " + avError(status));
    output_->flags |= AVFMT_FLAG_BITEXACT;  // no library version or date: equal runs, equal files
    status = avio_open(&output_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) return failWrite(status);
    packet_ = av_packet_alloc();
    lastPacket_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    sound_ = av_frame_alloc();
    if (!packet_ || !lastPacket_ || !picture_ || !sound_) return fail("out of memory");
    return true;
  }

  // The frame shown from tick on; the ticks since the last frame show that one again, and
  // so does a frame equal to the last.
  bool addFrame(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) {
    const size_t bytes = static_cast<size_t>(width) * height * 2;
    if (!started_) {
      if (!start(width * scale_, height * scale_)) return false;
      firstTick_ = tick;
    } else {
      for (int64_t t = lastTick_ + 1; t < tick; ++t) {
        if (!repeatPicture(t)) return false;
      }
      lastTick_ = tick;
      if (bpp == lastBpp_ && bytes == lastFrame_.size() && std::equal(pixels, pixels + bytes, lastFrame_.begin())) {
        return repeatPicture(tick);
      }
    }
    lastTick_ = tick;
    lastBpp_ = bpp;
    lastFrame_.assign(pixels, pixels + bytes);
    if (av_frame_make_writable(picture_) < 0) return fail("out of memory");
    fillPicture(pixels, width, height, bpp);
    return encodePicture(tick);
  }

  bool addAudio(const int16_t* stereo, int frames) {
    if (!started_) return true;  // no picture yet: nothing to accompany
    pending_.insert(pending_.end(), stereo, stereo + static_cast<size_t>(frames) * 2);
    size_t used = 0;
    while ((pending_.size() - used) / 2 >= static_cast<size_t>(audioFrameSize_)) {
      if (!encodeAudio(pending_.data() + used, audioFrameSize_)) return false;
      used += static_cast<size_t>(audioFrameSize_) * 2;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
  }

  // Flushes the encoders (unless cut short: the pictures they hold back are dropped), writes
  // the container's trailer (durations, the index) and closes. A file without a picture is
  // removed: no player opens an empty Matroska file.
  bool finish(bool cutShort) {
    if (!started_) return removeEmptyFile();
    if (!pending_.empty() && !encodeAudio(pending_.data(), static_cast<int>(pending_.size() / 2))) return false;
    pending_.clear();
    if (!cutShort && (!encode(video_, videoStream_, nullptr) || !encode(audio_, audioStream_, nullptr))) return false;
    int status = av_write_trailer(output_);
    if (status >= 0) {
      avio_flush(output_->pb);
      status = output_->pb->error;
    }
    if (status < 0) return failWrite(status);
    status = avio_closep(&output_->pb);
    if (status < 0) return failWrite(status);
    return true;
  }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // What finish left to say: the file removed for want of a picture.
  const std::string& note() const { return note_; }
  const std::string& path() const { return path_; }

 private:
  bool removeEmptyFile() {
    const int status = avio_closep(&output_->pb);
    if (status < 0) return failWrite(status);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, ignored))) {
      std::filesystem::remove(path_, ignored);
      note_ = "no frame was captured: " + path_ + " removed";
    } else {
      note_ = "no frame was captured into " + path_;
    }
    return true;
  }

  bool fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
    return false;
  }
  bool failWrite(int status) { return fail("cannot write " + path_ + ": " + avError(status)); }

  // The encoders and the file header, once the picture size is known.
  bool start(int width, int height) {
    started_ = true;
    if (!openVideo(width, height) || !openAudio()) return false;
    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, format_.muxerOptions, "=", ":", 0);
    const int status = avformat_write_header(output_, &settings);
    av_dict_free(&settings);
    if (status < 0) return failWrite(status);
    return true;
  }

  AVCodecContext* newContext(const char* name, AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    stream = avformat_new_stream(output_, nullptr);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!stream || !context) {
      fail("out of memory");
      avcodec_free_context(&context);
      return nullptr;
    }
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    context->thread_count = 1;  // equal runs give equal streams; the program renders on the other core
    return context;
  }

  bool openVideo(int width, int height) {
    video_ = newContext(format_.video, videoStream_);
    if (!video_) return false;
    video_->width = width;
    video_->height = height;
    video_->pix_fmt = pixels_;
    video_->time_base = {1, frameRate_};
    video_->framerate = {frameRate_, 1};
    video_->sample_aspect_ratio = {1, 1};
    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, format_.videoOptions, "=", ":", 0);
    const int status = avcodec_open2(video_, video_->codec, &settings);
    av_dict_free(&settings);
    if (status < 0) return fail(std::string("cannot start the ") + format_.video + " encoder: " + avError(status));
    if (avcodec_parameters_from_context(videoStream_->codecpar, video_) < 0) return fail("out of memory");
    // Each picture in a packet of its own, at once, decoded without the others.
    const AVCodecDescriptor* kind = avcodec_descriptor_get(video_->codec_id);
    packetsStandAlone_ = kind && (kind->props & AV_CODEC_PROP_INTRA_ONLY) &&
                         !(video_->codec->capabilities & AV_CODEC_CAP_DELAY);
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = video_->framerate;
    picture_->format = video_->pix_fmt;
    picture_->width = width;
    picture_->height = height;
    if (av_frame_get_buffer(picture_, 0) < 0) return fail("out of memory");
    row_.resize(static_cast<size_t>(width));
    if (pixels_ != AV_PIX_FMT_0RGB32 && pixels_ != AV_PIX_FMT_RGB24) {
      rgb_.resize(static_cast<size_t>(width) * height * 3);
      toYuv_ = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, pixels_,
                              SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
      if (!toYuv_) return fail(std::string("cannot convert RGB to ") + format_.pixels);
    }
    return true;
  }

  bool openAudio() {
    audio_ = newContext(format_.audio, audioStream_);
    if (!audio_) return false;
    audio_->sample_fmt = chooseSampleFormat(audio_->codec);
    if (audio_->sample_fmt == AV_SAMPLE_FMT_NONE) return fail(std::string(format_.audio) + " takes no known sample format");
    audio_->sample_rate = kAudioRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&audio_->ch_layout, &stereo);
    audio_->time_base = {1, kAudioRate};
    audio_->bit_rate = format_.audioBitRate;
    const int status = avcodec_open2(audio_, audio_->codec, nullptr);
    if (status < 0) return fail(std::string("cannot start the ") + format_.audio + " encoder: " + avError(status));
    if (avcodec_parameters_from_context(audioStream_->codecpar, audio_) < 0) return fail("out of memory");
    audioStream_->time_base = audio_->time_base;
    const bool anySize = audio_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    audioFrameSize_ = audio_->frame_size > 0 && !anySize ? audio_->frame_size : kDefaultAudioFrame;
    return true;
  }

  // 0x00RRGGBB of every 16-bit pixel value of the depth.
  void prepareColours(int bpp) {
    if (bpp == coloursBpp_) return;
    coloursBpp_ = bpp;
    colours_.resize(65536);
    for (unsigned p = 0; p < 65536; ++p) colours_[p] = pixelRgb(p, bpp);
  }

  // One row of the picture enlarged: output row y as 0x00RRGGBB words.
  void enlargeRow(const uint8_t* pixels, int width, int height, int y, uint32_t* out) {
    if (columnsWidth_ != width) {
      columnsWidth_ = width;
      columns_.resize(static_cast<size_t>(picture_->width));
      for (int x = 0; x < picture_->width; ++x) columns_[x] = std::min(x / scale_, width - 1) * 2;
    }
    const uint8_t* line = pixels + static_cast<size_t>(std::min(y / scale_, height - 1)) * width * 2;
    for (int x = 0; x < picture_->width; ++x) {
      const uint8_t* at = line + columns_[x];
      out[x] = colours_[at[0] | (at[1] << 8)];
    }
  }

  // The picture enlarged into the encoder's input: 32-bit words 0x00RRGGBB or packed RGB
  // directly, other pixel formats through packed RGB and libswscale.
  void fillPicture(const uint8_t* pixels, int width, int height, int bpp) {
    prepareColours(bpp);
    const bool words = pixels_ == AV_PIX_FMT_0RGB32;
    for (int y = 0; y < picture_->height; ++y) {
      uint8_t* frameRow = picture_->data[0] + static_cast<ptrdiff_t>(y) * picture_->linesize[0];
      if (words) {
        enlargeRow(pixels, width, height, y, reinterpret_cast<uint32_t*>(frameRow));
        continue;
      }
      enlargeRow(pixels, width, height, y, row_.data());
      uint8_t* out = toYuv_ ? rgb_.data() + static_cast<size_t>(y) * picture_->width * 3 : frameRow;
      for (uint32_t c : row_) {
        *out++ = static_cast<uint8_t>(c >> 16);
        *out++ = static_cast<uint8_t>(c >> 8);
        *out++ = static_cast<uint8_t>(c);
      }
    }
    if (toYuv_) {
      const uint8_t* source[1] = {rgb_.data()};
      const int stride[1] = {picture_->width * 3};
      sws_scale(toYuv_, source, stride, 0, picture_->height, picture_->data, picture_->linesize);
    }
  }

  // The current picture as the one of tick.
  bool encodePicture(int64_t tick) {
    picture_->pts = tick - firstTick_;
    return encode(video_, videoStream_, picture_);
  }

  // The current picture again at tick: the last packet of an encoder whose pictures stand
  // alone is written again (the same bytes decode to the same picture), others encode it.
  bool repeatPicture(int64_t tick) {
    if (!lastPacket_->data) return encodePicture(tick);
    if (av_packet_ref(packet_, lastPacket_) < 0) return fail("out of memory");
    packet_->pts = packet_->dts = tick - firstTick_;
    packet_->duration = 1;
    return writePacket(video_, videoStream_);
  }

  bool encodeAudio(const int16_t* stereo, int frames) {
    av_frame_unref(sound_);
    sound_->nb_samples = frames;
    sound_->format = audio_->sample_fmt;
    sound_->sample_rate = kAudioRate;
    if (av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout) < 0 || av_frame_get_buffer(sound_, 0) < 0) {
      return fail("out of memory");
    }
    convertSamples(stereo, frames);
    sound_->pts = audioPts_;
    audioPts_ += frames;
    return encode(audio_, audioStream_, sound_);
  }

  void convertSamples(const int16_t* stereo, int frames) {
    const size_t count = static_cast<size_t>(frames);
    switch (audio_->sample_fmt) {
      case AV_SAMPLE_FMT_S16:
        std::copy(stereo, stereo + count * 2, reinterpret_cast<int16_t*>(sound_->data[0]));
        break;
      case AV_SAMPLE_FMT_S16P:
        for (size_t i = 0; i < count; ++i) {
          reinterpret_cast<int16_t*>(sound_->data[0])[i] = stereo[i * 2];
          reinterpret_cast<int16_t*>(sound_->data[1])[i] = stereo[i * 2 + 1];
        }
        break;
      case AV_SAMPLE_FMT_FLT:
        for (size_t i = 0; i < count * 2; ++i) reinterpret_cast<float*>(sound_->data[0])[i] = stereo[i] / 32768.0f;
        break;
      default:  // FLTP
        for (size_t i = 0; i < count; ++i) {
          reinterpret_cast<float*>(sound_->data[0])[i] = stereo[i * 2] / 32768.0f;
          reinterpret_cast<float*>(sound_->data[1])[i] = stereo[i * 2 + 1] / 32768.0f;
        }
        break;
    }
  }

  // Sends a frame (nullptr: the end) and writes every packet the encoder returns.
  bool encode(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
    int status = avcodec_send_frame(context, frame);
    if (status < 0) return fail("cannot encode into " + path_ + ": " + avError(status));
    for (;;) {
      status = avcodec_receive_packet(context, packet_);
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
      if (status < 0) return fail("cannot encode into " + path_ + ": " + avError(status));
      if (context == video_ && packetsStandAlone_ && (packet_->flags & AV_PKT_FLAG_KEY)) {
        av_packet_unref(lastPacket_);
        if (av_packet_ref(lastPacket_, packet_) < 0) return fail("out of memory");
      }
      if (!writePacket(context, stream)) return false;
    }
  }

  // Writes packet_ (times in the encoder's time base) into the stream.
  bool writePacket(AVCodecContext* context, AVStream* stream) {
    av_packet_rescale_ts(packet_, context->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    const int status = av_interleaved_write_frame(output_, packet_);
    return status >= 0 || failWrite(status);
  }

  const VideoFormat& format_;
  std::string path_;                    // the file, for messages
  int scale_;                           // output pixels per picture pixel, each way
  int frameRate_;                       // pictures per second: their numbers are their times
  std::string error_;                   // first failure, empty while all is well
  std::string note_;                    // finish's line for the error stream, if any
  bool started_ = false;                // encoders open and header written
  AVPixelFormat pixels_ = AV_PIX_FMT_NONE;  // the video encoder's input
  AVFormatContext* output_ = nullptr;   // the container being written
  AVCodecContext* video_ = nullptr;     // picture encoder
  AVCodecContext* audio_ = nullptr;     // music encoder
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;          // the picture being encoded, kept for the ticks after it
  AVFrame* sound_ = nullptr;            // the audio frame being encoded
  AVPacket* packet_ = nullptr;          // encoder output
  AVPacket* lastPacket_ = nullptr;      // the last picture's packet, when it can stand for a repeat
  bool packetsStandAlone_ = false;      // the encoder's packets can be written again as repeats
  std::vector<uint8_t> lastFrame_;      // the last frame's pixels, to know a repeat
  int lastBpp_ = 0;                     // and its depth
  SwsContext* toYuv_ = nullptr;         // packed RGB to the encoder's planes, when it needs them
  std::vector<uint8_t> rgb_;            // enlarged packed RGB picture, input of toYuv_
  std::vector<uint32_t> row_;           // one enlarged row as 0x00RRGGBB
  std::vector<uint32_t> colours_;       // 0x00RRGGBB of each pixel value
  std::vector<int> columns_;            // byte offset in a source row of each output column
  int columnsWidth_ = 0;                // the source width columns_ was made for
  int coloursBpp_ = 0;                  // the depth colours_ was made for
  std::vector<int16_t> pending_;        // stereo samples short of a whole audio frame
  int audioFrameSize_ = kDefaultAudioFrame;  // samples per encoded audio frame
  int64_t firstTick_ = 0;               // tick of the first picture (presentation time 0)
  int64_t lastTick_ = 0;                // tick of the last picture
  int64_t audioPts_ = 0;                // samples encoded (time base 1/48000)
};

// What the caller hands the worker, in order.
struct Job {
  enum class Kind { Frame, Audio, End } kind = Kind::End;
  int64_t tick = 0;               // Frame: its tick
  int width = 0, height = 0, bpp = 15;  // Frame: its size and depth
  std::vector<uint8_t> pixels;    // Frame: its pixels (capacity kept between uses)
  std::vector<int16_t> samples;   // Audio: interleaved stereo
};

// A ring of jobs between one producer and one consumer; the producer waits while it is full.
class JobQueue {
 public:
  JobQueue() : slots_(kQueuedJobs) {}

  // The free slot to fill, then push() hands it over.
  Job& back() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return count_ < slots_.size(); });
    return slots_[(head_ + count_) % slots_.size()];
  }
  void push() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  // The oldest job, then pop() frees its slot.
  Job& front() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return count_ > 0; });
    return slots_[head_];
  }
  void pop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      head_ = (head_ + 1) % slots_.size();
      --count_;
    }
    changed_.notify_all();
  }

 private:
  std::vector<Job> slots_;
  size_t head_ = 0;   // the oldest job
  size_t count_ = 0;  // jobs waiting
  std::mutex mutex_;
  std::condition_variable changed_;  // a job was pushed or popped
};

class VideoCaptureFile : public CaptureSink {
 public:
  VideoCaptureFile(const VideoFormat& format, const std::string& path, int scale, int frameRate)
      : encoder_(format, path, scale, frameRate) {}
  ~VideoCaptureFile() override {
    if (worker_.joinable()) endWorker();
  }

  // Creates the file and starts the worker; false with the reason in error().
  bool open() {
    if (!encoder_.open()) return false;
    try {
      worker_ = std::thread([this] { work(); });
    } catch (const std::system_error& failure) {
      startError_ = std::string("cannot start the capture thread: ") + failure.code().message();
      return false;
    }
    return true;
  }

  bool addFrame(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) override {
    if (failed_.load(std::memory_order_acquire)) return false;
    Job& job = queue_.back();
    job.kind = Job::Kind::Frame;
    job.tick = tick;
    job.width = width;
    job.height = height;
    job.bpp = bpp;
    job.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 2);
    queue_.push();
    return true;
  }

  bool addAudio(const int16_t* stereo, int frames) override {
    if (failed_.load(std::memory_order_acquire)) return false;
    if (frames == 0) return true;
    Job& job = queue_.back();
    job.kind = Job::Kind::Audio;
    job.samples.assign(stereo, stereo + static_cast<size_t>(frames) * 2);
    queue_.push();
    return true;
  }

  // Waits for the frames still queued; a finish that takes longer than a second says so, and
  // a stop signal that comes while it runs drops what is left and closes the file at once.
  bool finish() override {
    if (!worker_.joinable()) return !encoder_.failed();
    const int signalsBefore = stopSignalCount();
    beginStopSignalsDuringFinish();
    sendEnd();
    const auto start = std::chrono::steady_clock::now();
    bool announced = false;
    while (!waitForWorker(kFinishPoll)) {
      if (stopSignalCount() != signalsBefore) cutShort_.store(true, std::memory_order_release);
      if (!announced && std::chrono::steady_clock::now() - start >= kFinishNoticeAfter) {
        announced = true;
        std::fprintf(stderr, "vrk: finishing capture %s (Ctrl+C cuts it short)\n", encoder_.path().c_str());
        std::fflush(stderr);
      }
    }
    worker_.join();
    endStopSignalsDuringFinish();
    return !encoder_.failed();
  }

  // Read after a false return: the worker wrote it before raising failed_ and writes no more.
  std::string error() const override { return startError_.empty() ? encoder_.error() : startError_; }
  std::string note() const override { return encoder_.note(); }

 private:
  void sendEnd() {
    queue_.back().kind = Job::Kind::End;
    queue_.push();
  }
  // Sends the end, which finishes the file unless a failure came first, and waits for it.
  void endWorker() {
    sendEnd();
    worker_.join();
  }
  // True once the worker has finished the file, waiting at most for.
  bool waitForWorker(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(doneMutex_);
    return doneChanged_.wait_for(lock, wait, [this] { return done_; });
  }

  // The worker: every job in order; after a failure the rest are only taken off the queue.
  void work() {
    for (;;) {
      Job& job = queue_.front();
      const Job::Kind kind = job.kind;
      const bool cutShort = cutShort_.load(std::memory_order_acquire);
      if (!encoder_.failed()) {
        bool ok = true;
        if (kind == Job::Kind::Frame) {
          ok = cutShort || encoder_.addFrame(job.tick, job.pixels.data(), job.width, job.height, job.bpp);
        } else if (kind == Job::Kind::Audio) {
          ok = cutShort || encoder_.addAudio(job.samples.data(), static_cast<int>(job.samples.size() / 2));
        } else {
          ok = encoder_.finish(cutShort);
        }
        if (!ok) failed_.store(true, std::memory_order_release);
      }
      queue_.pop();
      if (kind == Job::Kind::End) {
        std::lock_guard<std::mutex> lock(doneMutex_);
        done_ = true;
        doneChanged_.notify_all();
        return;
      }
    }
  }

  Encoder encoder_;                 // touched by the worker only while it runs
  JobQueue queue_;                  // frames and music on their way to the worker
  std::atomic<bool> failed_{false};  // the encoder failed: the caller stops adding
  std::atomic<bool> cutShort_{false};  // a signal came during the finish: drop what is queued
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  bool done_ = false;                 // the worker finished the file (under doneMutex_)
  std::string startError_;            // the worker could not be started
  std::thread worker_;
};

}  // namespace

std::unique_ptr<CaptureSink> openVideoCapture(const std::string& path, const std::string& codec, int scale,
                                              std::string& error, int frameRate) {
  const VideoFormat* format = videoFormatOf(path, codec, error);
  if (!format) return nullptr;
  av_log_set_level(AV_LOG_ERROR);
  auto capture = std::make_unique<VideoCaptureFile>(*format, path, scale, frameRate);
  if (!capture->open()) {
    error = capture->error();
    return nullptr;
  }
  return capture;
}

bool videoPictureSizeFits(int width, int height, std::string& error) {
  // FFmpeg's own line goes to its debug level: the caller says what was asked.
  constexpr int kQuiet = AV_LOG_DEBUG - AV_LOG_ERROR;
  if (av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), kQuiet, nullptr) >= 0) {
    return true;
  }
  error = std::to_string(width) + "x" + std::to_string(height) + " pictures, too large for FFmpeg";
  return false;
}

std::string videoCaptureLibraryVersion() { return std::string("FFmpeg ") + av_version_info(); }

}  // namespace vrk
