// Tests of the open-file dialog: its rules without a display, and the GTK dialog itself on a private
// Xvfb server, driven from inside its own loop.
#include "system/OpenFileDialog.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "system/CurrentDirectory.h"
#include "system/TextConversion.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char16_t kFilter[] = u"maya ascii format {*.ma}\0*.ma\0";

fs::path TestFolder(const char* name) {
    fs::path dir = fs::path(QUORLIN_BINARY_DIR) / "system" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Touch(const fs::path& p) { std::ofstream(p) << "//Maya ASCII\n"; }

TEST(OpenFileDialog, FilterPairsAndPatterns) {
    auto pairs = OpenFileFilterPairs(kFilter);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, u"maya ascii format {*.ma}");
    EXPECT_EQ(pairs[0].second, u"*.ma");
    const char16_t two[] = u"A\0*.a\0B\0*.b; *.c\0Lonely\0";
    pairs = OpenFileFilterPairs(two);
    ASSERT_EQ(pairs.size(), 2u);  // a description without a pattern is dropped
    EXPECT_EQ(OpenFilePatterns(pairs[1].second), (std::vector<std::u16string>{u"*.b", u"*.c"}));
    EXPECT_TRUE(OpenFileFilterPairs(nullptr).empty());
    EXPECT_TRUE(OpenFilePatterns(u" ; ").empty());
}

TEST(OpenFileDialog, DefaultExtensionAndExistence) {
    fs::path dir = TestFolder("resolve");
    Touch(dir / "hero.ma");
    Touch(dir / "README");
    Touch(dir / "both");
    Touch(dir / "both.ma");
    fs::create_directories(dir / "folder.ma");
    std::u16string d = BytesToWide(dir.string()) + u"/";
    struct Case {
        const char16_t* typed;
        const char16_t* answer;
        bool exists;
    };
    const Case cases[] = {
        {u"hero", u"hero.ma", true},       {u"hero.ma", u"hero.ma", true},  {u"README", u"README", true},
        {u"both", u"both.ma", true},       {u"missing", u"missing.ma", false}, {u"missing.txt", u"missing.txt", false},
        {u"folder", u"folder.ma", false},  // a folder is no file
    };
    for (const Case& c : cases) {
        bool exists = !c.exists;
        EXPECT_EQ(OpenFileResolveName(d + c.typed, u"ma", &exists), d + c.answer) << WideToBytes(c.typed);
        EXPECT_EQ(exists, c.exists) << WideToBytes(c.typed);
    }
}

TEST(OpenFileDialog, RefusesARecordOfAnotherSize) {
    OPENFILENAMEW record;
    record.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameW(&record));
    EXPECT_FALSE(GetOpenFileNameW(nullptr));
}


// Drives the dialog from inside its own loop, as a user would: a step types a location and presses
// Enter, picks a file and presses Open, notes or selects the filter, dismisses the message about a
// missing file, or cancels.
struct Step {
    enum Kind { Type, Pick, DismissMessage, Cancel, NoteFilter, SelectFilter } kind;
    std::string text;
};

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    int idleTicks = 0;
    bool messageSeen = false;
    std::string filterName = {};  // the filter in force when a NoteFilter step ran
};

GtkWidget* FindByType(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = FindByType(GTK_WIDGET(c->data), type);
    g_list_free(children);
    return found;
}

GtkWidget* Toplevel(GType type) {
    GList* tops = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* t = tops; t && !found; t = t->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(t->data, type) && gtk_widget_get_mapped(GTK_WIDGET(t->data)))
            found = GTK_WIDGET(t->data);
    g_list_free(tops);
    return found;
}

gboolean Tick(gpointer data) {
    auto* script = static_cast<Script*>(data);
    if (script->next >= script->steps.size()) return G_SOURCE_CONTINUE;
    const Step& step = script->steps[script->next];
    GtkWidget* message = Toplevel(GTK_TYPE_MESSAGE_DIALOG);
    GtkWidget* chooser = Toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
    switch (step.kind) {
        case Step::Type:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            if (GtkWidget* widget = FindByType(chooser, GTK_TYPE_FILE_CHOOSER_WIDGET)) {
                g_signal_emit_by_name(widget, "location-popup", step.text.c_str());
                gtk_window_activate_default(GTK_WINDOW(chooser));
                ++script->next;
            }
            return G_SOURCE_CONTINUE;
        case Step::Pick:  // a file chosen in the list, then Open
            if (!chooser || message) return G_SOURCE_CONTINUE;
            gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), step.text.c_str());
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            ++script->next;
            return G_SOURCE_CONTINUE;
        case Step::DismissMessage:
            if (!message) return G_SOURCE_CONTINUE;
            script->messageSeen = true;
            gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
            ++script->next;
            return G_SOURCE_CONTINUE;
        case Step::NoteFilter:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            if (GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser)))
                script->filterName = gtk_file_filter_get_name(f) ? gtk_file_filter_get_name(f) : "";
            ++script->next;
            return G_SOURCE_CONTINUE;
        case Step::SelectFilter:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            for (GSList* f = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser)), *i = f; i; i = i->next)
                if (step.text == gtk_file_filter_get_name(GTK_FILE_FILTER(i->data)))
                    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), GTK_FILE_FILTER(i->data));
            ++script->next;
            return G_SOURCE_CONTINUE;
        case Step::Cancel:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            ++script->next;
            return G_SOURCE_CONTINUE;
    }
    return G_SOURCE_CONTINUE;
}

// The dialog on a display: typing a name without extension opens the .ma file, the filter in force is
// remembered and the file's folder becomes current; cancelling answers false and changes nothing.
TEST(OpenFileDialog, ChoosesThroughGtk) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb";
    std::string display;
    pid_t xvfb = xvfb::Start(&display);
    ASSERT_GT(xvfb, 0);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);

    // Two folders and two files sharing a prefix, so that the chooser's completion adds nothing to
    // what is typed.
    fs::path dir = TestFolder("dialog");
    fs::create_directories(dir / "sub1");
    fs::create_directories(dir / "sub2");
    Touch(dir / "sub2" / "walk.ma");
    Touch(dir / "sub2" / "walkcycle.ma");
    std::u16string before;
    ASSERT_TRUE(GetCurrentDirectoryW(&before));
    ASSERT_TRUE(SetCurrentDirectoryW(BytesToWide(dir.string())));

    char16_t customFilter[256] = u"maya ascii format {*.ma}\0*.ma";
    char16_t fileTitle[260] = {};
    char16_t file[4096] = {};
    auto record = [&] {
        OPENFILENAMEW r;
        r.lpstrFilter = kFilter;
        r.lpstrCustomFilter = customFilter;
        r.nMaxCustFilter = 256;
        r.lpstrFile = file;
        r.nMaxFile = 4096;
        r.lpstrFileTitle = fileTitle;
        r.nMaxFileTitle = 260;
        r.lpstrDefExt = u"ma";
        r.Flags = OFN_FILEMUSTEXIST;
        return r;
    };

    // Cancel.
    Script cancel{{{Step::Cancel, ""}}};
    guint timer = g_timeout_add(100, Tick, &cancel);
    OPENFILENAMEW r = record();
    EXPECT_FALSE(GetOpenFileNameW(&r));
    g_source_remove(timer);
    EXPECT_EQ(cancel.next, 1u);
    std::u16string now;
    ASSERT_TRUE(GetCurrentDirectoryW(&now));
    EXPECT_EQ(WideToBytes(now), dir.string());

    // A missing name is refused (the message is dismissed), then a name without extension is chosen.
    std::string folder = fs::canonical(dir / "sub2").string() + "/";
    Script choose{{{Step::Type, folder + "nothere"}, {Step::DismissMessage, ""}, {Step::Type, folder + "walk"}}};
    timer = g_timeout_add(100, Tick, &choose);
    r = record();
    bool chosen = GetOpenFileNameW(&r);
    g_source_remove(timer);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(choose.messageSeen);
    EXPECT_EQ(WideToBytes(file), folder + "walk.ma");
    EXPECT_EQ(std::u16string(fileTitle), u"walk.ma");
    EXPECT_EQ(std::u16string(customFilter), u"maya ascii format {*.ma}");
    EXPECT_EQ(std::u16string(customFilter + 25), u"*.ma");
    ASSERT_TRUE(GetCurrentDirectoryW(&now));
    EXPECT_EQ(WideToBytes(now) + "/", folder);

    // A custom filter kept from an earlier choice is the one the dialog starts with; the filter in
    // force at a choice is kept for the next opening.
    std::u16string txt = u"*.txt";
    std::copy(txt.begin(), txt.end() + 1, customFilter + 25);
    Script custom{{{Step::NoteFilter, ""}, {Step::Pick, folder + "walk.ma"}}};
    timer = g_timeout_add(100, Tick, &custom);
    r = record();
    EXPECT_TRUE(GetOpenFileNameW(&r));
    g_source_remove(timer);
    EXPECT_EQ(custom.filterName, "*.txt");
    EXPECT_EQ(std::u16string(customFilter + 25), u"*.txt");
    EXPECT_EQ(r.nFilterIndex, 0u);
    Script listed{{{Step::SelectFilter, "maya ascii format {*.ma}"}, {Step::Pick, folder + "walkcycle.ma"}}};
    timer = g_timeout_add(100, Tick, &listed);
    r = record();
    EXPECT_TRUE(GetOpenFileNameW(&r));
    g_source_remove(timer);
    EXPECT_EQ(std::u16string(customFilter), u"maya ascii format {*.ma}");
    EXPECT_EQ(std::u16string(customFilter + 25), u"*.ma");
    EXPECT_EQ(r.nFilterIndex, 1u);
    EXPECT_EQ(std::u16string(fileTitle), u"walkcycle.ma");
    Script reopen{{{Step::NoteFilter, ""}, {Step::Cancel, ""}}};
    timer = g_timeout_add(100, Tick, &reopen);
    r = record();
    EXPECT_FALSE(GetOpenFileNameW(&r));
    g_source_remove(timer);
    EXPECT_EQ(reopen.filterName, "maya ascii format {*.ma}");

    SetCurrentDirectoryW(before);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
}

}  // namespace
