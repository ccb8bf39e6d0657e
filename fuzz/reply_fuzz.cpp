// libFuzzer target over the decoders of the interface's replies. The first byte
// chooses the decoder and the requested count or frame lengths; the rest is the reply.

#include "logic/link/ReplyDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const QByteArrayView reply(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const QByteArrayView command("R64:064");
  QString errorText;

  switch (selector % 5) {
    case 0: {
      // Counts beyond a bank are tried too: the decoder must never write past it.
      const quint8 count = quint8(selector / 5 % 70);
      TBiSS_bank buffer{};
      const bool ok = DecodeReadReply(command, TrimReply(reply), count, buffer, errorText);
      if (!ok && errorText.isEmpty() && count > 0 && !TrimReply(reply).startsWith("0:00:"))
        std::abort();  // every failure of a non-empty request has words
      break;
    }
    case 1:
      DecodeWriteReply(command, TrimReply(reply), errorText);
      break;
    case 2:
      DecodeFillReply(command, reply, errorText);
      break;
    case 3:
      DecodeCommitReply(command, TrimReply(reply), errorText);
      break;
    case 4: {
      TEncoderPosition position;
      const quint8 multiturnBits = quint8((selector >> 3) % 25 + (selector & 0x80 ? 8 : 0));
      const quint8 singleturnBits = quint8(selector % 33);
      DecodePositionReply(reply, multiturnBits, singleturnBits, position, errorText);
      if (position.ErrComm == 0 && !position.ErrTimeout && position.RxBinDebug.size() != 64) std::abort();
      break;
    }
  }
  return 0;
}
