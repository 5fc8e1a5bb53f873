// CTextInput: the number reads of the reader's input.
#include "scene/CTextInput.h"

#include "scene/NumberText.h"

namespace {

// Moves the input past what the conversion consumed and answers whether it gave a value.
inline bool Advance(const NumberRead& r, const char** p) {
    *p = r.end;
    return r.status == NumberStatus::kOk;
}

}  // namespace

bool CTextInput::ReadFloat(float* value) {
    SkipWhiteSpace();
    return Advance(ParseFloat(p_, end_, value), &p_);
}

bool CTextInput::ReadInt(std::int32_t* value) {
    SkipWhiteSpace();
    return Advance(ParseInt(p_, end_, value), &p_);
}

bool CTextInput::ReadUnsigned(std::uint32_t* value) {
    SkipWhiteSpace();
    return Advance(ParseUnsigned(p_, end_, value), &p_);
}
