/*
 * Inflates zlib data from another stream, in pieces of whatever size the caller asks for. Between
 * reads the state keeps zlib's progress and the input not yet used, so each Read resumes where the
 * last one stopped. The source is held by reference and must outlive this stream.
 */
#include "platform/zstream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

struct TDecompressionStream::State {
  explicit State(TStream& from) : source(from) {}
  TStream& source;
  z_stream zs{};
  bool ended = false;
  unsigned char input[4096];
};

TDecompressionStream::TDecompressionStream(TStream& source) : state_(std::make_unique<State>(source)) {
  if (inflateInit(&state_->zs) != Z_OK) throw EZlibError("zlib could not start");
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&state_->zs); }

std::int64_t TDecompressionStream::Read(void* buffer, std::int64_t count) {
  State& s = *state_;
  if (count <= 0 || s.ended) return 0;
  s.zs.next_out = static_cast<Bytef*>(buffer);
  s.zs.avail_out = uInt(std::min<std::int64_t>(count, UINT_MAX));
  uInt asked = s.zs.avail_out;
  while (s.zs.avail_out > 0) {
    if (s.zs.avail_in == 0) {
      // Reads ahead by up to 4096 bytes, so the source may end up positioned past the end of the
      // zlib data.
      std::int64_t got = s.source.Read(s.input, sizeof s.input);
      if (got <= 0) throw EZlibError("zlib data ends early");
      s.zs.next_in = s.input;
      s.zs.avail_in = uInt(got);
    }
    int result = inflate(&s.zs, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      s.ended = true;
      break;
    }
    if (result != Z_OK) throw EZlibError(s.zs.msg ? s.zs.msg : "zlib data error");
  }
  // Less than asked only when the zlib data ended during this call.
  return std::int64_t(asked - s.zs.avail_out);
}
