#include "nodes/CNodeFile.h"

#include "nodes/CNodePhong.h"

void CNodeFile::SetTextureFile(std::u16string_view file) {
    textureFile_.assign(file.substr(0, CNodePhong::kMaxTextureFile));
    if (before_ != nullptr) before_->SetTextureFile(file);
}
