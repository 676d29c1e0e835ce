// The capture file: libavformat muxes, libavcodec encodes, libswscale turns RGB into the
// YUV of the sharing formats. Pictures are enlarged by whole factors here (crisp pixels);
// the 15- or 16-bit pixels widen to 8 bits as the PNG frames do.
#include "platform/video_capture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <vector>

namespace vrk {
namespace {

constexpr int kFrameRate = 70;        // one picture per display refresh
constexpr int kAudioRate = 48000;     // the sound kit's mix rate
constexpr int kDefaultAudioFrame = 1024;  // samples per audio frame for encoders that take any

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// One source pixel as 8-bit red, green, blue.
void pixelRgb(const uint8_t* at, int bpp, uint8_t& r, uint8_t& g, uint8_t& b) {
  const unsigned p = at[0] | (at[1] << 8);
  if (bpp == 16) {
    r = expand5((p >> 11) & 31);
    g = expand6((p >> 5) & 63);
  } else {
    r = expand5((p >> 10) & 31);
    g = expand5((p >> 5) & 31);
  }
  b = expand5(p & 31);
}

struct Codecs {
  const char* video;
  const char* audio;
  AVPixelFormat pixels;
};

Codecs codecsFor(VideoFormat format) {
  switch (format) {
    case VideoFormat::Mp4: return {"libx264", "aac", AV_PIX_FMT_YUV420P};
    case VideoFormat::WebM: return {"libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P};
    default: return {"ffv1", "flac", AV_PIX_FMT_0RGB32};
  }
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

class VideoCaptureFile : public CaptureSink {
 public:
  VideoCaptureFile(VideoFormat format, int scale) : format_(format), scale_(scale) {}
  ~VideoCaptureFile() override {
    if (output_ && output_->pb) avio_closep(&output_->pb);
    avformat_free_context(output_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    sws_freeContext(toYuv_);
  }

  bool open(const std::string& path) {
    const char* formatName = format_ == VideoFormat::Mp4 ? "mp4" : format_ == VideoFormat::WebM ? "webm" : "matroska";
    int status = avformat_alloc_output_context2(&output_, nullptr, formatName, path.c_str());
    if (status < 0) return fail("cannot prepare " + path + ": " + avError(status));
    output_->flags |= AVFMT_FLAG_BITEXACT;  // no library version or date: equal runs, equal files
    status = avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) return fail("cannot write " + path + ": " + avError(status));
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    sound_ = av_frame_alloc();
    if (!packet_ || !picture_ || !sound_) return fail("out of memory");
    return true;
  }

  bool addFrame(const uint8_t* pixels, int width, int height, int bpp) override {
    if (!error_.empty()) return false;
    if (!started_ && !start(width * scale_, height * scale_)) return false;
    if (av_frame_make_writable(picture_) < 0) return fail("out of memory");
    if (video_->pix_fmt == AV_PIX_FMT_0RGB32) {
      fillRgb32(pixels, width, height, bpp);
    } else {
      fillRgb(pixels, width, height, bpp);
      const uint8_t* source[1] = {rgb_.data()};
      const int stride[1] = {picture_->width * 3};
      sws_scale(toYuv_, source, stride, 0, picture_->height, picture_->data, picture_->linesize);
    }
    picture_->pts = videoPts_++;
    return encode(video_, videoStream_, picture_);
  }

  bool addAudio(const int16_t* stereo, int frames) override {
    if (!error_.empty()) return false;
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

  bool finish() override {
    if (!error_.empty()) return false;
    if (!started_ && !start(320 * scale_, 240 * scale_)) return false;  // an empty but valid file
    if (!pending_.empty() && !encodeAudio(pending_.data(), static_cast<int>(pending_.size() / 2))) return false;
    pending_.clear();
    if (!encode(video_, videoStream_, nullptr) || !encode(audio_, audioStream_, nullptr)) return false;
    const int status = av_write_trailer(output_);
    if (status < 0) return fail("cannot finish the capture file: " + avError(status));
    if (avio_closep(&output_->pb) < 0) return fail("cannot close the capture file");
    return true;
  }

  std::string error() const override { return error_; }

 private:
  bool fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
    return false;
  }

  // The encoders and the file header, once the picture size is known.
  bool start(int width, int height) {
    started_ = true;
    const Codecs codecs = codecsFor(format_);
    if (!openVideo(codecs, width, height) || !openAudio(codecs)) return false;
    const int status = avformat_write_header(output_, nullptr);
    if (status < 0) return fail("cannot write the capture header: " + avError(status));
    return true;
  }

  AVCodecContext* newContext(const char* name, AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
      fail(std::string("FFmpeg has no ") + name + " encoder");
      return nullptr;
    }
    stream = avformat_new_stream(output_, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!stream || !context) {
      fail("out of memory");
      avcodec_free_context(&context);
      return nullptr;
    }
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    context->thread_count = 1;  // one core; equal runs give equal streams
    return context;
  }

  bool openVideo(const Codecs& codecs, int width, int height) {
    video_ = newContext(codecs.video, videoStream_);
    if (!video_) return false;
    video_->width = width;
    video_->height = height;
    video_->pix_fmt = codecs.pixels;
    video_->time_base = {1, kFrameRate};
    video_->framerate = {kFrameRate, 1};
    video_->sample_aspect_ratio = {1, 1};
    AVDictionary* settings = nullptr;
    switch (format_) {
      case VideoFormat::Matroska:
        av_dict_set(&settings, "coder", "rice", 0);   // Golomb-Rice: the fast entropy coder
        av_dict_set(&settings, "context", "0", 0);
        video_->gop_size = 1;
        break;
      case VideoFormat::Mp4:
        av_dict_set(&settings, "preset", "veryfast", 0);
        av_dict_set(&settings, "crf", "18", 0);
        video_->gop_size = 10 * kFrameRate;
        break;
      default:
        av_dict_set(&settings, "crf", "32", 0);
        av_dict_set(&settings, "b", "0", 0);
        av_dict_set(&settings, "deadline", "realtime", 0);
        av_dict_set(&settings, "cpu-used", "8", 0);
        av_dict_set(&settings, "row-mt", "0", 0);
        video_->gop_size = 10 * kFrameRate;
        break;
    }
    const int status = avcodec_open2(video_, video_->codec, &settings);
    av_dict_free(&settings);
    if (status < 0) return fail(std::string("cannot start the ") + codecs.video + " encoder: " + avError(status));
    if (avcodec_parameters_from_context(videoStream_->codecpar, video_) < 0) return fail("out of memory");
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = video_->framerate;
    picture_->format = video_->pix_fmt;
    picture_->width = width;
    picture_->height = height;
    if (av_frame_get_buffer(picture_, 0) < 0) return fail("out of memory");
    if (video_->pix_fmt != AV_PIX_FMT_0RGB32) {
      rgb_.resize(static_cast<size_t>(width) * height * 3);
      toYuv_ = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, video_->pix_fmt,
                              SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
      if (!toYuv_) return fail("cannot convert RGB to YUV");
    }
    return true;
  }

  bool openAudio(const Codecs& codecs) {
    audio_ = newContext(codecs.audio, audioStream_);
    if (!audio_) return false;
    audio_->sample_fmt = chooseSampleFormat(audio_->codec);
    if (audio_->sample_fmt == AV_SAMPLE_FMT_NONE) return fail(std::string(codecs.audio) + " takes no known sample format");
    audio_->sample_rate = kAudioRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&audio_->ch_layout, &stereo);
    audio_->time_base = {1, kAudioRate};
    if (format_ != VideoFormat::Matroska) audio_->bit_rate = 192000;
    const int status = avcodec_open2(audio_, audio_->codec, nullptr);
    if (status < 0) return fail(std::string("cannot start the ") + codecs.audio + " encoder: " + avError(status));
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
    for (unsigned p = 0; p < 65536; ++p) {
      const uint8_t word[2] = {static_cast<uint8_t>(p & 255), static_cast<uint8_t>(p >> 8)};
      uint8_t r, g, b;
      pixelRgb(word, bpp, r, g, b);
      colours_[p] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
  }

  // One row of the picture enlarged: output row y as 0x00RRGGBB words.
  void enlargeRow(const uint8_t* pixels, int width, int height, int y, uint32_t* out) {
    const uint8_t* line = pixels + static_cast<size_t>(std::min(y / scale_, height - 1)) * width * 2;
    for (int x = 0; x < picture_->width; ++x) {
      const uint8_t* at = line + std::min(x / scale_, width - 1) * 2;
      out[x] = colours_[at[0] | (at[1] << 8)];
    }
  }

  // The picture enlarged into packed RGB (the input of the YUV conversion).
  void fillRgb(const uint8_t* pixels, int width, int height, int bpp) {
    prepareColours(bpp);
    std::vector<uint32_t> row(static_cast<size_t>(picture_->width));
    for (int y = 0; y < picture_->height; ++y) {
      enlargeRow(pixels, width, height, y, row.data());
      uint8_t* out = rgb_.data() + static_cast<size_t>(y) * picture_->width * 3;
      for (uint32_t c : row) {
        *out++ = static_cast<uint8_t>(c >> 16);
        *out++ = static_cast<uint8_t>(c >> 8);
        *out++ = static_cast<uint8_t>(c);
      }
    }
  }

  // The picture enlarged into 32-bit words 0x00RRGGBB (the lossless encoder's input).
  void fillRgb32(const uint8_t* pixels, int width, int height, int bpp) {
    prepareColours(bpp);
    for (int y = 0; y < picture_->height; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(picture_->data[0] + static_cast<ptrdiff_t>(y) * picture_->linesize[0]);
      enlargeRow(pixels, width, height, y, out);
    }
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
    if (status < 0) return fail("cannot encode: " + avError(status));
    for (;;) {
      status = avcodec_receive_packet(context, packet_);
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
      if (status < 0) return fail("cannot encode: " + avError(status));
      av_packet_rescale_ts(packet_, context->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      status = av_interleaved_write_frame(output_, packet_);
      if (status < 0) return fail("cannot write the capture file: " + avError(status));
    }
  }

  VideoFormat format_;
  int scale_;
  std::string error_;                   // first failure, empty while all is well
  bool started_ = false;                // encoders open and header written
  AVFormatContext* output_ = nullptr;   // the container being written
  AVCodecContext* video_ = nullptr;     // picture encoder
  AVCodecContext* audio_ = nullptr;     // music encoder
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;          // the picture being encoded
  AVFrame* sound_ = nullptr;            // the audio frame being encoded
  AVPacket* packet_ = nullptr;          // encoder output
  SwsContext* toYuv_ = nullptr;         // RGB to the sharing formats' YUV
  std::vector<uint8_t> rgb_;            // enlarged packed RGB picture
  std::vector<uint32_t> colours_;       // 0x00RRGGBB of each pixel value
  int coloursBpp_ = 0;                  // the depth colours_ was made for
  std::vector<int16_t> pending_;        // stereo samples short of a whole audio frame
  int audioFrameSize_ = kDefaultAudioFrame;  // samples per encoded audio frame
  int64_t videoPts_ = 0;                // pictures encoded (time base 1/70)
  int64_t audioPts_ = 0;                // samples encoded (time base 1/48000)
};

}  // namespace

VideoFormat videoFormatOf(const std::string& path) {
  const std::string name = lowerCase(path);
  if (name.ends_with(".mkv")) return VideoFormat::Matroska;
  if (name.ends_with(".mp4")) return VideoFormat::Mp4;
  if (name.ends_with(".webm")) return VideoFormat::WebM;
  return VideoFormat::None;
}

std::unique_ptr<CaptureSink> openVideoCapture(const std::string& path, int scale, std::string& error) {
  const VideoFormat format = videoFormatOf(path);
  if (format == VideoFormat::None) {
    error = "a capture file needs the extension .mkv, .mp4 or .webm: " + path;
    return nullptr;
  }
  av_log_set_level(AV_LOG_ERROR);
  auto capture = std::make_unique<VideoCaptureFile>(format, scale);
  if (!capture->open(path)) {
    error = capture->error();
    return nullptr;
  }
  return capture;
}

std::string videoCaptureLibraryVersion() { return std::string("FFmpeg ") + av_version_info(); }

}  // namespace vrk
