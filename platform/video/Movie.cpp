/*
 * Decodes a movie file with FFmpeg into 32-bit RGB pictures and interleaved 16-bit stereo sound at
 * a chosen rate. Open resolves the path, opens the container, requires a video stream, keeps an
 * audio stream only if its decoder opens, and decodes until the first picture is ready. Impl holds
 * all FFmpeg state: Fill reads packets and feeds the decoders, Drain pulls decoded frames,
 * ConvertPicture queues pictures in ready and ConvertSound appends samples to sound. NextFrame
 * hands out queued pictures and refills when the queue runs dry, and sound builds up until
 * TakeAudio takes it.
 */
#include "platform/video/Movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <deque>

#include "platform/core/Paths.h"

namespace zv::video {

namespace {

// Consecutive packets that may fail to decode before the movie is given up.
constexpr int kMaxBadPackets = 64;

// Turns an FFmpeg error code into text for the error messages.
std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

struct Movie::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // -1 means the movie has no such stream, or its audio decoder would not open.
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int audioRate = 0;
    // Counts converted pictures; it becomes each frame's index and, when a frame has no timestamp,
    // the basis of its time.
    int nextIndex = 0;
    // Used until Open derives a duration from the stream's average frame rate.
    int64_t frameMs = 40;
    // inputDone is set once av_read_frame stops; videoFlushed once the decoders have been flushed
    // and drained, after which Fill reads nothing more.
    bool inputDone = false;
    bool videoFlushed = false;
    std::deque<MovieFrame> ready;
    // Interleaved stereo, two values per sample frame, waiting for TakeAudio.
    std::vector<int16_t> sound;

    // Also runs when Open fails partway, so it releases whatever had been allocated by then, with
    // later members still null.
    ~Impl() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    // Finds a decoder for the stream's codec, copies the stream parameters into a new context and
    // opens it on one thread; on failure *out may hold an unopened context that the caller or
    // ~Impl frees.
    bool OpenDecoder(int stream, AVCodecContext** out) {
        const AVCodecParameters* par = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return false;
        *out = avcodec_alloc_context3(codec);
        if (!*out || avcodec_parameters_to_context(*out, par) < 0) return false;
        (*out)->thread_count = 1;
        return avcodec_open2(*out, codec, nullptr) >= 0;
    }

    // Converts the current frame to 0RGB32 at its own size, so point sampling loses nothing; a
    // width or height outside 1 to 8192 is refused.
    bool ConvertPicture(MovieFrame* out) {
        int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
        // The scaler is reused while size and format stay the same and rebuilt if they change
        // mid-stream.
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h,
                                      AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        out->width = w;
        out->height = h;
        // One element per pixel, so rows lie w * 4 bytes apart in dstStride.
        out->pixels.assign(std::size_t(w) * h, 0);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out->pixels.data())};
        int dstStride[1] = {w * 4};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, dstStride) != h) {
            return false;
        }
        AVStream* s = format->streams[videoStream];
        int64_t pts = frame->best_effort_timestamp;
        out->index = nextIndex++;
        // A pts of 3600 with a 1/90000 time base and a start of 0 gives 40 ms; with no timestamp,
        // frame 5 at 40 ms per frame gives 200.
        out->timeMs =
            pts == AV_NOPTS_VALUE
                ? out->index * frameMs
                : av_rescale_q(pts - (s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time),
                               s->time_base, AVRational{1, 1000});
        return true;
    }

    void ConvertSound() {
        // Built from the first audio frame's layout, format and rate; if setup fails that frame's
        // sound is dropped and setup is tried again on the next frame.
        if (!resampler) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, audioRate,
                                    &frame->ch_layout, AVSampleFormat(frame->format),
                                    frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                return;
            }
        }
        // room is an upper bound that includes samples the resampler still holds; sound grows by
        // that much and is cut back to what swr_convert wrote, treating a negative result as zero.
        int room = swr_get_out_samples(resampler, frame->nb_samples);
        if (room <= 0) return;
        std::size_t at = sound.size();
        sound.resize(at + std::size_t(room) * 2);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(sound.data() + at)};
        int got = swr_convert(resampler, dst, room,
                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        sound.resize(at + std::size_t(std::max(got, 0)) * 2);
    }

    // Takes every picture and sound the decoders have ready.
    bool Drain(AVCodecContext* ctx, std::string* error) {
        for (;;) {
            int r = avcodec_receive_frame(ctx, frame);
            // EAGAIN means the decoder needs more input and EOF that it is fully flushed; both end
            // the drain without error.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                if (error) *error = "decoding failed: " + AvError(r);
                return false;
            }
            if (ctx == video) {
                MovieFrame f;
                if (!ConvertPicture(&f)) {
                    av_frame_unref(frame);
                    if (error) *error = "picture conversion failed";
                    return false;
                }
                ready.push_back(std::move(f));
            } else {
                // A failure here only loses sound; it never ends the drain.
                ConvertSound();
            }
            av_frame_unref(frame);
        }
    }

    // Reads packets until a picture is ready or the input ends.
    bool Fill(std::string* error) {
        int bad = 0;
        while (ready.empty() && !videoFlushed) {
            // At the end of input both decoders get a null packet to flush them; audio is drained
            // first with its errors ignored, then video, whose result is returned, and
            // videoFlushed keeps this to one pass.
            if (inputDone) {
                avcodec_send_packet(video, nullptr);
                if (audio) {
                    avcodec_send_packet(audio, nullptr);
                    Drain(audio, nullptr);
                }
                videoFlushed = true;
                return Drain(video, error);
            }
            // Any read failure, not only the end of the file, counts as the end of input.
            int r = av_read_frame(format, packet);
            if (r < 0) {
                inputDone = true;
                continue;
            }
            AVCodecContext* ctx = packet->stream_index == videoStream   ? video
                                  : packet->stream_index == audioStream ? audio
                                                                        : nullptr;
            bool ok = true;
            if (ctx) {
                // Audio send or decode errors count as success, so bad sound never stops the
                // movie; only a video packet that fails to send or decode counts as bad.
                ok = avcodec_send_packet(ctx, packet) >= 0 || ctx != video;
                std::string why;
                if (ok) ok = Drain(ctx, &why) || ctx != video;
                if (!ok && error) *error = why.empty() ? "a picture could not be decoded" : why;
            }
            av_packet_unref(packet);
            // bad counts failures in a row and resets on a good packet or one from another stream;
            // at kMaxBadPackets Fill gives up, leaving the last error.
            bad = ok ? 0 : bad + 1;
            if (bad >= kMaxBadPackets) return false;
        }
        return true;
    }
};

Movie::Movie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Movie::~Movie() = default;

// Returns null on failure, with error prefixed by the path as core::ShownPath shows it.
std::unique_ptr<Movie> Movie::Open(const std::string& path, int audioRate, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = core::ShownPath(path) + ": " + why;
        return std::unique_ptr<Movie>();
    };
    // Silences FFmpeg's own logging for the whole process.
    av_log_set_level(AV_LOG_QUIET);
    auto impl = std::make_unique<Impl>();
    // A rate of zero or less falls back to 44100.
    impl->audioRate = audioRate > 0 ? audioRate : 44100;
    std::string real = core::ResolvePath(path);
    int r = avformat_open_input(&impl->format, real.c_str(), nullptr, nullptr);
    if (r < 0) return fail("cannot open: " + AvError(r));
    r = avformat_find_stream_info(impl->format, nullptr);
    if (r < 0) return fail("no stream information: " + AvError(r));
    impl->videoStream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->videoStream < 0) return fail("no picture stream");
    if (!impl->OpenDecoder(impl->videoStream, &impl->video)) return fail("no picture decoder");
    impl->audioStream = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (impl->audioStream >= 0 && !impl->OpenDecoder(impl->audioStream, &impl->audio)) {
        avcodec_free_context(&impl->audio);
        impl->audioStream = -1;  // a movie whose sound does not decode plays silent
    }
    AVRational rate = impl->format->streams[impl->videoStream]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        impl->frameMs = std::max<int64_t>(1, av_rescale(1000, rate.den, rate.num));
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->packet || !impl->frame) return fail("out of memory");
    std::string why;
    // Decoding the first picture here proves the file plays before a Movie is returned.
    if (!impl->Fill(&why) || impl->ready.empty()) {
        return fail(why.empty() ? "no picture could be decoded" : why);
    }
    return std::unique_ptr<Movie>(new Movie(std::move(impl)));
}

int Movie::Width() const {
    return impl_->video->width;
}
int Movie::Height() const {
    return impl_->video->height;
}
bool Movie::HasAudio() const {
    return impl_->audio != nullptr;
}
int Movie::AudioRate() const {
    return impl_->audioRate;
}
int64_t Movie::FrameDurationMs() const {
    return impl_->frameMs;
}

// Returns false with error set when decoding fails, and also once the movie has ended and nothing
// is queued.
bool Movie::NextFrame(MovieFrame* out, std::string* error) {
    if (impl_->ready.empty() && !impl_->Fill(error)) return false;
    if (impl_->ready.empty()) return false;
    *out = std::move(impl_->ready.front());
    impl_->ready.pop_front();
    return true;
}

// Hands over all sound gathered since the last call and leaves the buffer empty; sound only grows
// while Open or NextFrame reads packets.
std::vector<int16_t> Movie::TakeAudio() {
    std::vector<int16_t> out;
    out.swap(impl_->sound);
    return out;
}

}  // namespace zv::video
