#include "app/mng/result_buffer.h"

#include <memory>

#include "app/mng/calc_error.h"
#include "common/text/numtext.h"

namespace mirvo::mng {

namespace {
// The writer stops starting rows 1,002 characters before the capacity (its
// reserve plus the terminator); a little more margin costs only a retry.
constexpr uint32_t kCutMargin = 1100;
constexpr uint32_t kGrowth = 4;

// The thread's buffer for results, kept between calls: a recompute asks for
// a dozen results, and zeroing a fresh 200 KB buffer for each cost more than
// the library's work for most of them. Only the first character and the one
// after the capacity are set; the library ends its text with a zero. A
// buffer grown for a very long report is given back at the next call.
constexpr uint32_t kKeptCapacity = 4 * kBuffLen;

char16_t* resultBuffer(uint32_t capacity) {
    thread_local std::unique_ptr<char16_t[]> buffer;
    thread_local uint32_t size = 0;
    if (size < capacity + 1 || (size > kKeptCapacity + 1 && capacity <= kKeptCapacity)) {
        buffer.reset(new char16_t[size_t(capacity) + 1]);
        size = capacity + 1;
    }
    buffer[0] = u'\0';
    buffer[capacity] = u'\0';
    return buffer.get();
}
}  // namespace

bool mayBeCut(size_t length, uint32_t capacity) { return length + kCutMargin >= capacity; }

uint32_t readResult(uint32_t startCapacity, const TResultCall& call, std::u16string& text,
                    const TTooSmall& tooSmall) {
    text.clear();
    for (uint32_t capacity = startCapacity;; capacity *= kGrowth) {
        if (capacity > kMaxBuffLen) capacity = kMaxBuffLen;
        char16_t* buffer = resultBuffer(capacity);
        uint32_t code = call(buffer, capacity);
        bool full = code != 0 && capacity < kMaxBuffLen && tooSmall && tooSmall(code);
        if (code != 0 && !full) return code;
        if (!full) {
            buffer[capacity] = u'\0';
            text.assign(buffer);
            if (!mayBeCut(text.size(), capacity)) return 0;
        }
        if (capacity >= kMaxBuffLen) {
            text.clear();
            throw EBeregning(0, u"Rapporten er for stor til å vises (mer enn " +
                                    mirvo::text::intText(kMaxBuffLen - kCutMargin) + u" tegn)!");
        }
    }
}

}  // namespace mirvo::mng
