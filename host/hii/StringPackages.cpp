/*
 * Converts string packages between their byte layout and a map of texts by id, and joins finished
 * packages into a list. The blocks don't store ids: an id follows from a block's position, so the
 * decoder counts as it reads and the encoder writes skips to keep the count in step. Decoding
 * fills a local result and hands it over only at the END block, so a failure leaves the caller's
 * package untouched. A round trip keeps ids and texts but not the bytes, since texts come back as
 * single UCS-2 blocks without font ids or extended blocks.
 */
#include "host/hii/StringPackages.h"

#include <cstring>

namespace host {

namespace {

constexpr size_t kHeaderFixedSize = offsetof(EFI_HII_STRING_PACKAGE_HDR, Language);

// Reads the block stream with bounds checks; every read fails once the
// stream is exhausted.
class BlockReader {
 public:
  BlockReader(const uint8_t *Data, size_t Length, size_t Offset) : Data_(Data), Length_(Length), Offset_(Offset) {}

  bool U8(uint8_t *Value) {
    if (Offset_ + 1 > Length_) {
      return false;
    }
    *Value = Data_[Offset_++];
    return true;
  }
  bool U16(uint16_t *Value) {
    if (Offset_ + 2 > Length_) {
      return false;
    }
    // Copied rather than read through a pointer, because a value may start at an odd offset in the
    // stream.
    std::memcpy(Value, Data_ + Offset_, 2);
    Offset_ += 2;
    return true;
  }
  bool U32(uint32_t *Value) {
    if (Offset_ + 4 > Length_) {
      return false;
    }
    std::memcpy(Value, Data_ + Offset_, 4);
    Offset_ += 4;
    return true;
  }
  // A terminated UCS-2 string (unaligned in the stream).
  bool Ucs2(std::u16string *Text) {
    Text->clear();
    for (;;) {
      uint16_t Char;
      if (!U16(&Char)) {
        return false;
      }
      if (Char == 0) {
        return true;
      }
      Text->push_back((char16_t)Char);
    }
  }
  // A terminated SCSU string; only its single-byte ASCII subset is read
  // (tag bytes switch windows, which no driver of this platform uses).
  bool Scsu(std::u16string *Text) {
    Text->clear();
    for (;;) {
      uint8_t Byte;
      if (!U8(&Byte)) {
        return false;
      }
      if (Byte == 0) {
        return true;
      }
      // Tab, line feed and carriage return are the control bytes that stand for themselves in
      // SCSU, so they pass as text.
      bool Tag = Byte < 0x20 && Byte != 0x09 && Byte != 0x0A && Byte != 0x0D;
      if (Tag || Byte >= 0x80) {
        return false;
      }
      Text->push_back((char16_t)Byte);
    }
  }
  // Moves to Start + BlockLength (an extended block's stated length).
  bool SkipTo(size_t Start, size_t BlockLength) {
    // The length counts from the block's type byte, so it must cover what was already read. For an
    // EXT1 block that is 3 bytes: a stated 3 means an empty body and 2 is refused. Without this
    // check a length of 0 would lead back to the same block forever.
    if (BlockLength < Offset_ - Start || Start + BlockLength > Length_) {
      return false;
    }
    Offset_ = Start + BlockLength;
    return true;
  }
  size_t Offset() const { return Offset_; }

 private:
  const uint8_t *Data_;
  size_t Length_;
  size_t Offset_;
};

void PutU16(std::vector<uint8_t> &Out, uint16_t Value) {
  Out.push_back((uint8_t)Value);
  Out.push_back((uint8_t)(Value >> 8));
}

void PutU32(std::vector<uint8_t> &Out, uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Out.push_back((uint8_t)(Value >> Shift));
  }
}

}  // namespace

bool DecodeStringPackage(const uint8_t *Package, size_t Length, StringPackage *Out) {
  // The extra byte is the terminator, which even an empty language needs.
  if (Package == nullptr || Out == nullptr || Length < kHeaderFixedSize + 1) {
    return false;
  }
  uint32_t Header;
  std::memcpy(&Header, Package, 4);
  if ((Header >> 24) != EFI_HII_PACKAGE_STRINGS || (Header & 0xFFFFFF) > Length) {
    return false;
  }
  // From here the package's own stated length is the bound, so bytes of a following package in the
  // same buffer are never read.
  Length = Header & 0xFFFFFF;
  uint32_t HdrSize;
  uint32_t InfoOffset;
  uint16_t LanguageName;
  std::memcpy(&HdrSize, Package + 4, 4);
  std::memcpy(&InfoOffset, Package + 8, 4);
  std::memcpy(&LanguageName, Package + offsetof(EFI_HII_STRING_PACKAGE_HDR, LanguageName), 2);
  // Both values count from the start of the package, and the blocks may not begin inside the
  // header.
  if (HdrSize < kHeaderFixedSize + 1 || HdrSize > Length || InfoOffset < HdrSize || InfoOffset > Length) {
    return false;
  }
  const char *Language = (const char *)Package + kHeaderFixedSize;
  size_t LanguageLength = strnlen(Language, HdrSize - kHeaderFixedSize);
  if (LanguageLength == HdrSize - kHeaderFixedSize) {
    return false;  // not terminated inside the header
  }

  StringPackage Result;
  Result.Language.assign(Language, LanguageLength);
  Result.LanguageName = LanguageName;
  BlockReader Reader(Package, Length, InfoOffset);
  // The id the next string will get, held in 32 bits so that it can step past 0xFFFF without
  // wrapping to 0.
  uint32_t Id = 1;
  auto Store = [&](const std::u16string &Text) {
    if (Id > 0xFFFF) {
      return false;
    }
    Result.Strings[(EFI_STRING_ID)Id++] = Text;
    return true;
  };
  for (;;) {
    size_t Start = Reader.Offset();
    uint8_t Type;
    if (!Reader.U8(&Type)) {
      return false;
    }
    std::u16string Text;
    uint8_t FontId;
    uint8_t Count8;
    uint16_t Count16;
    uint32_t Count32;
    bool Ok = true;
    switch (Type) {
      case EFI_HII_SIBT_END:
        // The count stands one past the last id covered: after two strings and a skip of 3 it is
        // 6, so LastId is 5.
        Result.LastId = (EFI_STRING_ID)(Id - 1);
        *Out = std::move(Result);
        return true;
      case EFI_HII_SIBT_STRING_SCSU:
        Ok = Reader.Scsu(&Text) && Store(Text);
        break;
      case EFI_HII_SIBT_STRING_SCSU_FONT:
        Ok = Reader.U8(&FontId) && Reader.Scsu(&Text) && Store(Text);
        break;
      case EFI_HII_SIBT_STRINGS_SCSU:
      case EFI_HII_SIBT_STRINGS_SCSU_FONT:
        // Only the font variant has a font byte before the count; it is read to step over it.
        Ok = (Type == EFI_HII_SIBT_STRINGS_SCSU || Reader.U8(&FontId)) && Reader.U16(&Count16);
        for (uint16_t I = 0; Ok && I < Count16; I++) {
          Ok = Reader.Scsu(&Text) && Store(Text);
        }
        break;
      case EFI_HII_SIBT_STRING_UCS2:
        Ok = Reader.Ucs2(&Text) && Store(Text);
        break;
      case EFI_HII_SIBT_STRING_UCS2_FONT:
        Ok = Reader.U8(&FontId) && Reader.Ucs2(&Text) && Store(Text);
        break;
      case EFI_HII_SIBT_STRINGS_UCS2:
      case EFI_HII_SIBT_STRINGS_UCS2_FONT:
        Ok = (Type == EFI_HII_SIBT_STRINGS_UCS2 || Reader.U8(&FontId)) && Reader.U16(&Count16);
        for (uint16_t I = 0; Ok && I < Count16; I++) {
          Ok = Reader.Ucs2(&Text) && Store(Text);
        }
        break;
      case EFI_HII_SIBT_DUPLICATE:
        Ok = Reader.U16(&Count16);
        if (Ok) {
          auto It = Result.Strings.find(Count16);
          // A duplicate takes a new id of its own. If it refers to an id without a text, it
          // becomes an empty string.
          Ok = Store(It == Result.Strings.end() ? std::u16string() : It->second);
        }
        break;
      case EFI_HII_SIBT_SKIP2:
        Ok = Reader.U16(&Count16);
        Id += Count16;
        break;
      case EFI_HII_SIBT_SKIP1:
        Ok = Reader.U8(&Count8);
        Id += Count8;
        break;
      case EFI_HII_SIBT_EXT1:
        // The first byte read is the extended block's second type, which is not looked at; the
        // whole block is passed over and uses up no id.
        Ok = Reader.U8(&FontId) && Reader.U8(&Count8) && Reader.SkipTo(Start, Count8);
        break;
      case EFI_HII_SIBT_EXT2:
        Ok = Reader.U8(&FontId) && Reader.U16(&Count16) && Reader.SkipTo(Start, Count16);
        break;
      case EFI_HII_SIBT_EXT4:
        Ok = Reader.U8(&FontId) && Reader.U32(&Count32) && Reader.SkipTo(Start, Count32);
        break;
      default:
        Ok = false;
        break;
    }
    // 0x10000 is allowed because it means id 0xFFFF was just used; END may still follow, but
    // another string may not.
    if (!Ok || Id > 0x10000) {
      return false;
    }
  }
}

std::vector<uint8_t> EncodeStringPackage(const StringPackage &Package) {
  std::vector<uint8_t> Out(kHeaderFixedSize, 0);
  size_t Text = 0;
  for (const auto &String : Package.Strings) {
    // One type byte, then two bytes per character and for the terminator: "Ab" takes 7.
    Text += 1 + (String.second.size() + 1) * 2;
  }
  Out.reserve(kHeaderFixedSize + Package.Language.size() + Text + 64);
  Out.insert(Out.end(), Package.Language.begin(), Package.Language.end());
  Out.push_back(0);
  uint32_t HdrSize = (uint32_t)Out.size();
  // The string blocks start right after the header, so header size and block offset are the same
  // number.
  std::memcpy(Out.data() + 4, &HdrSize, 4);
  std::memcpy(Out.data() + 8, &HdrSize, 4);
  std::memcpy(Out.data() + offsetof(EFI_HII_STRING_PACKAGE_HDR, LanguageName), &Package.LanguageName, 2);

  // LastId may lie above the highest string, which keeps trailing skipped ids, or below it, in
  // which case the string's id wins.
  uint32_t Last = Package.LastId;
  if (!Package.Strings.empty() && Package.Strings.rbegin()->first > Last) {
    Last = Package.Strings.rbegin()->first;
  }
  uint32_t Id = 1;
  while (Id <= Last) {
    auto It = Package.Strings.find((EFI_STRING_ID)Id);
    if (It != Package.Strings.end()) {
      Out.push_back(EFI_HII_SIBT_STRING_UCS2);
      size_t At = Out.size();
      Out.resize(At + (It->second.size() + 1) * 2, 0);  // the text, then its terminator
      for (char16_t Char : It->second) {
        Out[At++] = (uint8_t)Char;
        Out[At++] = (uint8_t)(Char >> 8);
      }
      Id++;
      continue;
    }
    // A run of unused ids up to the next string or the end.
    auto Next = Package.Strings.lower_bound((EFI_STRING_ID)Id);
    // With strings at 1 and 5 and Last 6, the run at id 2 ends at 5 and skips 3 ids; the run at id
    // 6 ends at 7 and skips 1.
    uint32_t RunEnd = Next == Package.Strings.end() ? Last + 1 : Next->first;
    uint32_t Run = RunEnd - Id;
    if (Run <= 0xFF) {
      Out.push_back(EFI_HII_SIBT_SKIP1);
      Out.push_back((uint8_t)Run);
    } else {
      Run = Run > 0xFFFF ? 0xFFFF : Run;
      Out.push_back(EFI_HII_SIBT_SKIP2);
      PutU16(Out, (uint16_t)Run);
    }
    Id += Run;
  }
  Out.push_back(EFI_HII_SIBT_END);
  // Written last because it holds the size of the whole package, END block included, in the low 24
  // bits, with the type above.
  uint32_t Header = (uint32_t)Out.size() | ((uint32_t)EFI_HII_PACKAGE_STRINGS << 24);
  std::memcpy(Out.data(), &Header, 4);
  return Out;
}

std::vector<uint8_t> BuildPackageList(const EFI_GUID &Guid, const std::vector<std::vector<uint8_t>> &Packages) {
  std::vector<uint8_t> List(sizeof(EFI_HII_PACKAGE_LIST_HEADER), 0);
  std::memcpy(List.data(), &Guid, sizeof(Guid));
  for (const auto &Package : Packages) {
    List.insert(List.end(), Package.begin(), Package.end());
  }
  // The END package is a bare header, so its length is the header's own size.
  PutU32(List, (uint32_t)sizeof(EFI_HII_PACKAGE_HEADER) | ((uint32_t)EFI_HII_PACKAGE_END << 24));
  // The total covers the list header and the END package too.
  uint32_t Length = (uint32_t)List.size();
  std::memcpy(List.data() + offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength), &Length, 4);
  return List;
}

}  // namespace host
