// Tests of reading the effect file's sections and technique table, and of an effect on a device
// without GL (techniques and pass bookkeeping, no parameters). Nothing here needs a display.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Device.h"
#include "gfx/Effect.h"
#include "gfx/EffectFile.h"
#include "system/TextConversion.h"
#include "tests/support/ReadWholeFile.h"

namespace {

const char* const kSmallEffect = R"(// a header, not compiled
uniform float NotInAnySection;
@shared
uniform vec3 Diffuse;
@vertex VS
void main() { gl_Position = vec4(0.0); }
@shared
float Helper() { return 1.0; }
@fragment FS
out vec4 c;
void main() { c = vec4(Diffuse * Helper(), 1.0); }
@technique First  VS FS
// comments and blank lines may stand between the table's rows

@technique	Second VS	FS
)";

std::string ReadQuorlinFx() { return ReadWholeFile(QUORLIN_SOURCE_DIR "/media/Quorlin.fx"); }

TEST(EffectFile, ReadsSectionsAndTheTechniqueTable) {
    EffectFile file;
    std::string errors;
    ASSERT_EQ(ReadEffectFile(kSmallEffect, "small.fx", &file, &errors), S_OK) << errors;
    ASSERT_EQ(file.shared.size(), 2u);
    // The text stops before the next marker and holds neither marker line.
    EXPECT_EQ(file.shared[0].text, "uniform vec3 Diffuse;\n");
    EXPECT_EQ(file.shared[0].firstLine, 4);
    EXPECT_EQ(file.shared[1].firstLine, 8);
    ASSERT_EQ(file.vertex.size(), 1u);
    EXPECT_EQ(file.vertex[0].name, "VS");
    ASSERT_EQ(file.fragment.size(), 1u);
    EXPECT_EQ(file.fragment[0].text, "out vec4 c;\nvoid main() { c = vec4(Diffuse * Helper(), 1.0); }\n");
    ASSERT_EQ(file.techniques.size(), 2u);
    EXPECT_EQ(file.techniques[1].name, "Second");
    // Both rows name the same stages, so both hold index 0 into lists of one element each.
    EXPECT_EQ(file.techniques[1].vertex, 0);
    EXPECT_EQ(file.techniques[1].fragment, 0);

    // A stage is the version, its stage's define, every shared section, then the stage, each
    // marked with the file's line numbers.
    const std::string source = EffectStageSource(file, true, file.fragment[0]);
    EXPECT_EQ(source,
              "#version 450 core\n#define FRAGMENT_STAGE 1\n#line 4\nuniform vec3 Diffuse;\n#line 8\n"
              "float Helper() { return 1.0; }\n#line 10\nout vec4 c;\n"
              "void main() { c = vec4(Diffuse * Helper(), 1.0); }\n");
    // The header's uniform must not reach the compiler.
    EXPECT_EQ(source.find("NotInAnySection"), std::string::npos);
}

TEST(EffectFile, WindowsLineEnds) {
    EffectFile file;
    // Were the '\r' kept, the last word of the technique row would be "F\r" and match no stage.
    // The null errors pointer also covers reading without a message string.
    ASSERT_EQ(ReadEffectFile("@vertex V\r\nx\r\n@fragment F\r\ny\r\n@technique T V F\r\n", "crlf.fx", &file, nullptr),
              S_OK);
    EXPECT_EQ(file.vertex[0].text, "x\n");
    EXPECT_EQ(file.techniques[0].name, "T");
}

TEST(EffectFile, ReportsTheFirstErrorWithItsLine) {
    const std::string stages = "@vertex VS\nvoid main() {}\n@fragment FS\nvoid main() {}\n";
    const struct {
        // A std::string rather than a C string, so that the NUL case can carry its zero byte. The
        // length 21 there counts the 19 characters of the technique row with its newline, then the
        // NUL and one more newline.
        std::string text;
        // The line the message must name. A file without techniques is found out at its end, so it
        // reports the last line read: 4 for the bare stages, 0 for empty text.
        int line;
        const char* message;
    } cases[] = {
        {"", 0, "no @technique line"},
        {"technique SmoothSkin { pass P0 { this is not an effect", 1, "no @technique line"},
        {stages, 4, "no @technique line"},
        {"@\n", 1, "unknown marker \"@\""},
        {"@pixel PS\n", 1, "unknown marker \"@pixel\""},
        {"@shared common\n", 1, "takes no name"},
        {"@vertex\n", 1, "takes one name"},
        {"@fragment A B\n", 1, "takes one name"},
        {stages + "@vertex VS\n", 5, "vertex stage named \"VS\" is already defined"},
        {stages + "@technique T VS\n", 5, "takes a name, a vertex stage and a fragment stage"},
        {stages + "@technique T VS FS extra\n", 5, "takes a name"},
        {stages + "@technique T XX FS\n", 5, "no vertex stage named \"XX\""},
        {stages + "@technique T VS VS\n", 5, "no fragment stage named \"VS\""},
        {"@technique T VS FS\n" + stages, 1, "no vertex stage named \"VS\" above this line"},
        {stages + "@technique T VS FS\n@technique T VS FS\n", 6, "technique named \"T\" is already defined"},
        {stages + "@technique T VS FS\nvoid stray() {}\n", 6, "belongs to no section"},
        {stages + std::string("@technique T VS FS\n\0\n", 21), 6, "NUL"},
    };
    for (const auto& c : cases) {
        EffectFile file;
        std::string errors;
        EXPECT_EQ(ReadEffectFile(c.text, "bad.fx", &file, &errors), D3DXERR_INVALIDDATA) << c.text;
        // Checks source name, line and severity as one piece; the wording is matched separately,
        // so a case needs to give just a telling part of it.
        EXPECT_NE(errors.find("bad.fx(" + std::to_string(c.line) + "): error: "), std::string::npos)
            << c.text << "\n" << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << "\n" << errors;
    }
}

// The viewer's file reads with its three techniques, and no cut of it (a file written part way,
// say) breaks the reading: every prefix is read or refused with a message.
TEST(EffectFile, QuorlinFxAndEveryPrefixOfIt) {
    const std::string text = ReadQuorlinFx();
    ASSERT_FALSE(text.empty());
    EffectFile file;
    std::string errors;
    ASSERT_EQ(ReadEffectFile(text, "Quorlin.fx", &file, &errors), S_OK) << errors;
    ASSERT_EQ(file.techniques.size(), 3u);
    EXPECT_EQ(file.techniques[0].name, "SmoothSkin");
    // The row holds an index into the vertex list, so the stage's name is looked up through it.
    EXPECT_EQ(file.vertex[static_cast<size_t>(file.techniques[0].vertex)].name, "Skinned");
    EXPECT_EQ(file.techniques[1].name, "TexturedNoSpecular");
    EXPECT_EQ(file.techniques[2].name, "NoSpecular");
    // Stops short of the full length, which was read above. Each cut is read from its start, so
    // the work grows with the square of the file's size.
    for (size_t n = 0; n < text.size(); ++n) {
        // The reader appends to errors, so without this a message from an earlier cut could
        // satisfy the check below. file needs no such care, as each read resets it.
        errors.clear();
        const HRESULT hr = ReadEffectFile(std::string_view(text).substr(0, n), "cut.fx", &file, &errors);
        // Some cuts succeed: once a complete technique row has been read, a cut at the end of that
        // line is a whole file in itself.
        if (FAILED(hr)) {
            EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
            EXPECT_NE(errors.find("cut.fx("), std::string::npos) << n;
        }
    }
}

// A device without a GL context only reads the file: techniques and pass bookkeeping work; there
// are no parameters, since they are what the linked programs use.
TEST(EffectWithoutGL, TechniquesAndPasses) {
    // No context is attached to this device, which is what sets these tests apart from the drawing
    // tests.
    IDirect3DDevice9 device;
    ID3DXEffect* effect = nullptr;
    std::string errors;
    // The length leaves out the terminator, since the reader refuses a NUL byte.
    ASSERT_EQ(D3DXCreateEffect(&device, kSmallEffect, static_cast<UINT>(std::strlen(kSmallEffect)), nullptr, nullptr,
                               0, nullptr, &effect, &errors),
              S_OK)
        << errors;
    // The effect is counted by its device, and the count must be back at 0 after the last Release.
    EXPECT_EQ(device.LiveObjects(), 1);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "Diffuse"), nullptr);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "Diffuse"), nullptr);
    const float rgb[3] = {1, 2, 3};
    // A negative HRESULT is a failure, so these checks ask for any failure and not for a
    // particular code.
    EXPECT_LT(effect->SetValue(nullptr, rgb, 12), 0);

    D3DXHANDLE first = effect->GetTechniqueByName("First");
    D3DXHANDLE second = effect->GetTechniqueByName("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Technique names compare exactly, letter case included.
    EXPECT_EQ(effect->GetTechniqueByName("first"), nullptr);
    EXPECT_EQ(effect->GetTechniqueByName(nullptr), nullptr);
    EXPECT_EQ(effect->GetCurrentTechnique(), first);  // the first technique is current at creation
    // Its address is a valid pointer that the effect never handed out, so it must be refused as a
    // handle.
    int foreign = 0;
    EXPECT_LT(effect->SetTechnique(nullptr), 0);
    EXPECT_LT(effect->SetTechnique(&foreign), 0);
    // One byte past a real handle: a handle must match exactly, not merely point near a technique.
    EXPECT_LT(effect->SetTechnique(static_cast<const char*>(second) + 1), 0);
    // The refused calls leave the current technique as it was.
    EXPECT_EQ(effect->GetCurrentTechnique(), first);

    // Every technique is one pass.
    UINT passes = 0;
    EXPECT_LT(effect->BeginPass(0), 0);  // before Begin
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_LT(effect->Begin(&passes, 0), 0);  // already begun
    // The technique has one pass, so index 1 is out of range even between Begin and End.
    EXPECT_LT(effect->BeginPass(1), 0);
    // Begin alone opens no pass, so EndPass and CommitChanges both fail until BeginPass succeeds.
    EXPECT_LT(effect->EndPass(), 0);
    EXPECT_LT(effect->CommitChanges(), 0);
    EXPECT_EQ(effect->BeginPass(0), S_OK);
    EXPECT_LT(effect->BeginPass(0), 0);  // a pass is open
    EXPECT_EQ(effect->CommitChanges(), S_OK);
    EXPECT_EQ(effect->EndPass(), S_OK);
    EXPECT_EQ(effect->End(), S_OK);
    // The End before this one closed the sequence, so a second has nothing to end.
    EXPECT_LT(effect->End(), 0);
    EXPECT_EQ(effect->SetTechnique(second), S_OK);
    EXPECT_EQ(effect->GetCurrentTechnique(), second);
    // Begin works again after End, now with the other technique.
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(effect->BeginPass(0), S_OK);
    EXPECT_EQ(effect->End(), S_OK);  // ends the open pass too
    EXPECT_EQ(effect->OnLostDevice(), S_OK);
    EXPECT_EQ(effect->OnResetDevice(), S_OK);

    effect->AddRef();
    // Release answers the references left: creation and AddRef make two, so the calls give 1 and
    // then 0, and the last one frees the effect.
    EXPECT_EQ(effect->Release(), 1u);
    EXPECT_EQ(effect->Release(), 0u);
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(EffectWithoutGL, CreationFailures) {
    IDirect3DDevice9 device;
    // It is not used as an effect. Being non-null, it shows that a failed creation itself writes
    // null to the out pointer.
    ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(&device);  // any stale value
    std::string errors;
    // The folder does not exist, so opening the file fails before there is any text to read.
    const std::u16string missing = BytesToWide(std::string(QUORLIN_BINARY_DIR) + "/no such folder/Quorlin.fx");
    EXPECT_LT(D3DXCreateEffectFromFileW(&device, missing.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), 0);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(errors.find("cannot be opened"), std::string::npos);

    const char bad[] = "@vertex V\n@technique T V F\n";
    // The failed call above left null here, so a non-null value is put back to make the next null
    // check mean something.
    effect = reinterpret_cast<ID3DXEffect*>(&device);
    errors.clear();
    EXPECT_EQ(D3DXCreateEffect(&device, bad, sizeof bad - 1, nullptr, nullptr, 0, nullptr, &effect, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    // An effect created from memory has no file name, so its messages are headed "effect" instead.
    EXPECT_NE(errors.find("effect(2): error: no fragment stage named \"F\""), std::string::npos) << errors;
    EXPECT_LT(D3DXCreateEffect(nullptr, bad, sizeof bad - 1, nullptr, nullptr, 0, nullptr, &effect, nullptr), 0);
    EXPECT_LT(D3DXCreateEffect(&device, bad, sizeof bad - 1, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 0);
    // None of the failed creations may leave an object counted on the device.
    EXPECT_EQ(device.LiveObjects(), 0);
}

}  // namespace
