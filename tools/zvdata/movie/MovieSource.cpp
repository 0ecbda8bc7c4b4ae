/*
 * Builds AVI movies from small text scripts that name an output file, an even frame size, a frame
 * rate, a frame count and layers of SVG pictures whose opacity, scale and centre are keyed by
 * frame. BuildMovies reads each script, and ParseMovieSource fills a MovieSource while adding
 * problems to the report. EncodeMovie then draws each frame with RenderMovieFrame through librsvg
 * and cairo, converts it to YUV 4:2:0 and encodes it as MPEG-4 into an in-memory AVI through
 * FFmpeg. Only after all of that is the file written whole. MovieLayer::At supplies each layer's
 * value per frame by linear interpolation between its points.
 */
#include "tools/zvdata/movie/MovieSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/core/Files.h"
#include "tools/zvdata/BuildOutput.h"
#include "tools/zvdata/art/ArtText.h"

namespace zv::zvdata::movie {

namespace {

// Accepts only text that is wholly a number: stoi stops at the first stray character, so '12x'
// reads 12 with used 2 and is refused, while non-numeric or out-of-range text throws and is
// refused. out may already be changed on refusal.
bool ParseInt(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool ParseDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// These are the four keyed properties a layer line may name; every other word after the SVG name
// must be a FRAME:VALUE point.
bool IsKeyName(const std::string& s) {
    return s == "opacity" || s == "scale" || s == "x" || s == "y";
}

}  // namespace

double MovieLayer::At(const std::string& key, int frame, double fallback) const {
    const auto it = keys.find(key);
    if (it == keys.end() || it->second.empty()) return fallback;
    const auto& pts = it->second;
    if (frame <= pts.front().first) return pts.front().second;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (frame <= pts[i].first) {
            // The parser keeps frames strictly rising within a key, so this divisor is at least 1.
            const double t = double(frame - pts[i - 1].first) / (pts[i].first - pts[i - 1].first);
            return pts[i - 1].second + t * (pts[i].second - pts[i - 1].second);
        }
    }
    return pts.back().second;
}

bool ParseMovieSource(const std::string& path, const std::string& text, MovieSource& out,
                      std::vector<std::string>& problems) {
    // Success is judged by whether this call added problems, so problems already in the list from
    // earlier scripts don't fail this one.
    const std::size_t before = problems.size();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fault = [&](const std::string& why) {
        problems.push_back(path + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A # starts a comment running to the end of the line; the rest is split into words on
        // whitespace.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w[0] == "file" && w.size() == 2) {
            out.output = w[1];
        } else if (w[0] == "size" && w.size() == 3) {
            // The frames are later encoded as YUV 4:2:0, which halves width and height for colour,
            // so odd sizes are refused.
            if (!ParseInt(w[1], out.width) || !ParseInt(w[2], out.height) || out.width <= 0 ||
                out.height <= 0 || out.width % 2 || out.height % 2)
                fault("the size must be two even positive numbers");
        } else if ((w[0] == "fps" || w[0] == "frames") && w.size() == 2) {
            int v = 0;
            // The value is stored even when it is out of range, but the fault already makes the
            // whole parse fail.
            if (!ParseInt(w[1], v) || v <= 0 || v > 10000)
                fault(w[0] + " must be a number from 1 to 10000");
            (w[0] == "fps" ? out.fps : out.frames) = v;
        } else if (w[0] == "layer" && w.size() >= 2) {
            MovieLayer layer;
            layer.svg = w[1];
            std::string key;
            for (std::size_t i = 2; i < w.size(); ++i) {
                if (IsKeyName(w[i])) {
                    key = w[i];
                    // Naming a key creates an empty point list, which At treats as absent, so a
                    // key given no points keeps its default.
                    layer.keys[key];
                    continue;
                }
                const auto colon = w[i].find(':');
                int frame = 0;
                double value = 0;
                // A point before any key name, without a colon, or with a bad number is reported
                // and skipped, and the rest of the line is still read.
                if (key.empty() || colon == std::string::npos ||
                    !ParseInt(w[i].substr(0, colon), frame) ||
                    !ParseDouble(w[i].substr(colon + 1), value)) {
                    fault("'" + w[i] + "' is no key name or FRAME:VALUE point");
                    continue;
                }
                auto& pts = layer.keys[key];
                // A key named again later on the same line appends to the same list, so its new
                // points must also rise past the earlier ones.
                if (!pts.empty() && frame <= pts.back().first)
                    fault("the points of " + key + " must have rising frames");
                else
                    pts.emplace_back(frame, value);
            }
            out.layers.push_back(std::move(layer));
        } else {
            fault("unknown line '" + w[0] + "'");
        }
    }
    // lineNo is reset so that the whole-script faults below read as PATH:0.
    lineNo = 0;
    if (out.output.empty()) fault("no file line");
    if (!out.width || !out.fps || !out.frames) fault("size, fps and frames are needed");
    if (out.layers.empty()) fault("no layer");
    return problems.size() == before;
}

bool RenderMovieFrame(const MovieSource& movie, const std::string& artDir, int frame,
                      std::vector<uint32_t>& pixels, std::string& problem) {
    // Each frame starts from a fresh black RGB24 surface, and layers are drawn in script order, so
    // later layers lie on top.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, movie.width, movie.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    bool ok = true;
    for (const MovieLayer& layer : movie.layers) {
        const double opacity = std::clamp(layer.At("opacity", frame, 1.0), 0.0, 1.0);
        const double scale = layer.At("scale", frame, 1.0);
        // Opacity is clamped to 0..1 first, so a layer keyed fully transparent, or with a scale of
        // zero or below, is skipped without loading its SVG.
        if (opacity <= 0 || scale <= 0) continue;
        GError* error = nullptr;
        const std::string file = artDir + "/" + layer.svg;
        // The SVG is loaded again for every layer of every frame. A file that can't be read
        // records the problem and draws no later layers.
        RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
        if (!handle) {
            problem = file + ": " + (error ? error->message : "cannot be read");
            if (error) g_error_free(error);
            ok = false;
            break;
        }
        double w = 0, h = 0;
        // A picture with no intrinsic pixel size gets w and h of zero, giving a viewport of zero
        // size.
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) w = h = 0;
        const double cx = layer.At("x", frame, movie.width / 2.0);
        const double cy = layer.At("y", frame, movie.height / 2.0);
        // x and y place the picture's centre, defaulting to the frame's centre. For a 100x50 SVG
        // at scale 2 centred on 320,240, the viewport starts at 220,190 and is 200x100.
        const RsvgRectangle viewport{cx - w * scale / 2, cy - h * scale / 2, w * scale, h * scale};
        // Drawing into a group and then painting it with alpha applies the opacity to the layer as
        // a whole rather than to each overlapping shape.
        cairo_push_group(cr);
        if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
            problem = file + ": " + (error ? error->message : "cannot be drawn");
            if (error) g_error_free(error);
            ok = false;
        }
        // The group is popped even after a draw error, which keeps cairo's group stack balanced
        // before the context is destroyed.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
        g_object_unref(handle);
        if (!ok) break;
    }
    // Flushing is needed before reading the surface's memory directly. Rows are addressed through
    // stride, which may exceed width*4, and the mask clears the unused top byte of each RGB24
    // word.
    cairo_surface_flush(surface);
    pixels.assign(std::size_t(movie.width) * movie.height, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < movie.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < movie.width; ++x)
            pixels[std::size_t(y) * movie.width + x] = row[x] & 0xFFFFFF;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

namespace {

// Owns the FFmpeg objects of one encode, so every early return in EncodeMovie frees them. If the
// output context remains, its in-memory stream is closed through TakeBytes and the bytes are
// dropped.
struct Encoder {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* ctx = nullptr;
    AVStream* stream = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    ~Encoder() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
        if (fmt) {
            TakeBytes();
            avformat_free_context(fmt);
        }
    }
    // The bytes written so far, up to the furthest the muxer wrote (it seeks back to finish
    // its header); the memory stream is closed.
    std::vector<uint8_t> TakeBytes() {
        std::vector<uint8_t> bytes;
        if (!fmt || !fmt->pb) return bytes;
        uint8_t* data = nullptr;
        const int size = avio_get_dyn_buf(fmt->pb, &data);
        if (data && size > 0) bytes.assign(data, data + size);
        uint8_t* closed = nullptr;
        // Closing returns the stream's buffer, which the copy above no longer needs. Setting pb to
        // null makes a second call return nothing, so the destructor doesn't close the stream
        // twice.
        avio_close_dyn_buf(fmt->pb, &closed);
        av_free(closed);
        fmt->pb = nullptr;
        return bytes;
    }
    // Sends one frame, or null to flush the encoder, then writes every packet ready so far.
    // Timestamps are rescaled from the codec's 1/fps to the stream's time base, which the muxer
    // may change while writing the header.
    bool Send(AVFrame* f) {
        if (avcodec_send_frame(ctx, f) < 0) return false;
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            av_packet_rescale_ts(pkt, ctx->time_base, stream->time_base);
            pkt->stream_index = stream->index;
            if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
        }
        return true;
    }
};

}  // namespace

bool EncodeMovie(const MovieSource& movie, const std::string& artDir, std::vector<uint8_t>& bytes,
                 std::string& problem) {
    auto fail = [&](const std::string& why) {
        problem = movie.output + ": " + why;
        return false;
    };
    Encoder e;
    if (avformat_alloc_output_context2(&e.fmt, nullptr, "avi", nullptr) < 0)
        return fail("FFmpeg has no AVI writer");
    // The BITEXACT flags on the muxer, encoder and scaler keep library-dependent details out of
    // the output, together with the single thread below.
    e.fmt->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return fail("FFmpeg has no MPEG-4 encoder");
    e.stream = avformat_new_stream(e.fmt, nullptr);
    e.ctx = avcodec_alloc_context3(codec);
    e.ctx->width = movie.width;
    e.ctx->height = movie.height;
    e.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    e.ctx->time_base = AVRational{1, movie.fps};
    e.ctx->framerate = AVRational{movie.fps, 1};
    // gop_size equal to fps gives one key frame per second of movie.
    e.ctx->gop_size = movie.fps;
    e.ctx->thread_count = 1;
    e.ctx->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    // With QSCALE set, the encoder holds a fixed quantizer of 2, converted to lambda units by
    // FF_QP2LAMBDA, instead of aiming at a bitrate.
    e.ctx->global_quality = FF_QP2LAMBDA * 2;
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.ctx, codec, nullptr) < 0) return fail("the MPEG-4 encoder did not open");
    avcodec_parameters_from_context(e.stream->codecpar, e.ctx);
    e.stream->time_base = e.ctx->time_base;
    e.stream->avg_frame_rate = e.ctx->framerate;
    // Encoded in memory (the muxer seeks back to finish its header as in a file); the file is
    // then written whole, or not at all.
    if (avio_open_dyn_buf(&e.fmt->pb) < 0) return fail("out of memory");
    if (avformat_write_header(e.fmt, nullptr) < 0) return fail("the header was not written");
    // The rendered 32-bit pixels are read as BGR0 bytes and converted, at the same size, into the
    // planes of the one reused YUV frame.
    e.sws = sws_getContext(movie.width, movie.height, AV_PIX_FMT_BGR0, movie.width, movie.height,
                           AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT,
                           nullptr, nullptr, nullptr);
    if (!e.sws) return fail("no colour conversion");
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = movie.width;
    e.frame->height = movie.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return fail("out of memory");
    std::vector<uint32_t> pixels;
    for (int i = 0; i < movie.frames; ++i) {
        std::string why;
        if (!RenderMovieFrame(movie, artDir, i, pixels, why)) return fail(why);
        // The encoder may still hold the previous frame's buffer; making the frame writable gives
        // it its own buffer before the frame is overwritten.
        av_frame_make_writable(e.frame);
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(pixels.data())};
        const int srcStride[1] = {movie.width * 4};
        sws_scale(e.sws, src, srcStride, 0, movie.height, e.frame->data, e.frame->linesize);
        // pts counts frames, matching the codec's 1/fps time base.
        e.frame->pts = i;
        if (!e.Send(e.frame)) return fail("frame " + std::to_string(i) + " was not encoded");
    }
    // The null frame drains the packets the encoder still holds; the trailer can only be written
    // after them.
    if (!e.Send(nullptr) || av_write_trailer(e.fmt) < 0) return fail("the end was not written");
    bytes = e.TakeBytes();
    if (bytes.empty()) return fail("nothing was encoded");
    return true;
}

// A data folder without a movies folder is not an error. A failed folder or file write stops all
// movie building, while a script or encoding problem skips only that movie.
void BuildMovies(const std::string& dataDir, const std::string& programDir, BuildReport& report) {
    const std::string dir = dataDir + "/movies";
    if (!core::DirectoryExists(dir)) return;
    for (const std::string& name : core::ListDirectory(dir, "*.txt")) {
        if (report.stopped) return;
        const std::string source = dir + "/" + name;
        std::string text;
        if (!art::ReadTextFile(source, text)) {
            report.problems.push_back(source + ": cannot be read");
            continue;
        }
        MovieSource movie;
        if (!ParseMovieSource(source, text, movie, report.problems)) continue;
        const std::string out = programDir + "/" + movie.output;
        if (!MakeBuiltFolder(std::filesystem::path(out).parent_path().string(), report)) return;
        // Earlier builds encoded into NAME.part beside the movie; one killed or out of room
        // left it behind.
        core::DeleteFile(out + ".part");
        std::vector<uint8_t> bytes;
        std::string problem;
        if (!EncodeMovie(movie, dataDir + "/art", bytes, problem)) {
            report.problems.push_back(problem);
            continue;
        }
        if (!WriteBuiltFile(out, bytes.data(), bytes.size(), report)) return;
        // The path is recorded as written without reading the movie back through a game-file
        // check.
        report.written.push_back(out);
    }
}

}  // namespace zv::zvdata::movie
