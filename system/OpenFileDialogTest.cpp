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
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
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
// missing file, or cancels. A typed location that the chooser has not taken after a while (its folder
// may still be loading) is typed again. Past its deadline the script gives up: it notes what it saw,
// dismisses any message and cancels the chooser, so the dialog always returns.
struct Step {
    enum Kind { Type, Pick, DismissMessage, Cancel, NoteFilter, SelectFilter } kind;
    std::string text;
};

using Clock = std::chrono::steady_clock;

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    bool messageSeen = false;
    std::string filterName = {};  // the filter in force when a NoteFilter step ran
    std::string failure = {};     // what the script saw when it gave up; empty while all went well
    int retypes = 0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastAction = Clock::now();
    double deadlineSeconds = 30;
    double retypeSeconds = 2;
};

const char* StepName(Step::Kind kind) {
    switch (kind) {
        case Step::Type: return "type";
        case Step::Pick: return "pick";
        case Step::DismissMessage: return "dismiss message";
        case Step::Cancel: return "cancel";
        case Step::NoteFilter: return "note filter";
        case Step::SelectFilter: return "select filter";
    }
    return "?";
}

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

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

std::string Owned(gchar* text) {
    std::string s = text ? text : "(none)";
    g_free(text);
    return s;
}

// The state of the dialogs in words, for a failure message.
std::string Describe(const Script& script, GtkWidget* chooser, GtkWidget* message) {
    std::string seen = "after " + std::to_string(static_cast<int>(SecondsSince(script.start))) + " s at step " +
                       std::to_string(script.next + 1) + " of " + std::to_string(script.steps.size());
    if (script.next < script.steps.size())
        seen += " (" + std::string(StepName(script.steps[script.next].kind)) + " '" + script.steps[script.next].text +
                "')";
    seen += ", " + std::to_string(script.retypes) + " retypes; chooser ";
    if (chooser) {
        seen += "open in folder " + Owned(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser))) +
                ", selected " + Owned(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
        if (GtkWidget* entry = FindByType(chooser, GTK_TYPE_ENTRY))
            seen += ", location entry '" + std::string(gtk_entry_get_text(GTK_ENTRY(entry))) + "'";
    } else {
        seen += "not shown";
    }
    seen += message ? "; a message is shown" : "; no message";
    return seen;
}

void TypeLocation(GtkWidget* chooser, const std::string& text) {
    if (GtkWidget* widget = FindByType(chooser, GTK_TYPE_FILE_CHOOSER_WIDGET)) {
        g_signal_emit_by_name(widget, "location-popup", text.c_str());
        gtk_window_activate_default(GTK_WINDOW(chooser));
    }
}

gboolean Tick(gpointer data) {
    auto* script = static_cast<Script*>(data);
    GtkWidget* message = Toplevel(GTK_TYPE_MESSAGE_DIALOG);
    GtkWidget* chooser = Toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (!script->failure.empty() || SecondsSince(script->start) > script->deadlineSeconds) {
        if (script->failure.empty()) script->failure = Describe(*script, chooser, message);
        if (message)
            gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
        else if (chooser)
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return G_SOURCE_CONTINUE;
    }
    // The last step typed a location or picked a file, and the chooser is still there without a
    // message: not taken (a pick made while the chooser still loads its folder selects nothing, and
    // the chooser stays open), so it is done again.
    if (script->next > 0 && chooser && !message && SecondsSince(script->lastAction) > script->retypeSeconds) {
        const Step& last = script->steps[script->next - 1];
        if (last.kind == Step::Type || last.kind == Step::Pick) {
            ++script->retypes;
            script->lastAction = Clock::now();
            if (last.kind == Step::Type) {
                TypeLocation(chooser, last.text);
            } else {
                gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), last.text.c_str());
                gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            }
            return G_SOURCE_CONTINUE;
        }
    }
    if (script->next >= script->steps.size()) return G_SOURCE_CONTINUE;
    const Step& step = script->steps[script->next];
    auto done = [&] {
        ++script->next;
        script->lastAction = Clock::now();
        return G_SOURCE_CONTINUE;
    };
    switch (step.kind) {
        case Step::Type:
            if (!chooser || message || !FindByType(chooser, GTK_TYPE_FILE_CHOOSER_WIDGET)) return G_SOURCE_CONTINUE;
            TypeLocation(chooser, step.text);
            return done();
        case Step::Pick:  // a file chosen in the list, then Open
            if (!chooser || message) return G_SOURCE_CONTINUE;
            gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), step.text.c_str());
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            return done();
        case Step::DismissMessage:
            if (!message) return G_SOURCE_CONTINUE;
            script->messageSeen = true;
            gtk_dialog_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
            return done();
        case Step::NoteFilter:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            if (GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser)))
                script->filterName = gtk_file_filter_get_name(f) ? gtk_file_filter_get_name(f) : "";
            return done();
        case Step::SelectFilter:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            for (GSList* f = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser)), *i = f; i; i = i->next)
                if (step.text == gtk_file_filter_get_name(GTK_FILE_FILTER(i->data)))
                    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), GTK_FILE_FILTER(i->data));
            return done();
        case Step::Cancel:
            if (!chooser || message) return G_SOURCE_CONTINUE;
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            return done();
    }
    return G_SOURCE_CONTINUE;
}

// Ends the process, saying so, when the dialog's loop stops calling the script at all (the script's
// own deadline then cannot act).
class Watchdog {
public:
    explicit Watchdog(double seconds) : thread_([this, seconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopped_; })) {
            std::fprintf(stderr, "the open-file dialog did not return within %.0f s\n", seconds);
            std::_Exit(3);
        }
    }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;
    std::thread thread_;
};

// Runs the dialog with a script; the dialog's answer. A script that gave up fails the test with
// what it saw.
bool RunScripted(Script& script, OPENFILENAMEW* record) {
    Watchdog watchdog(script.deadlineSeconds + 30);
    script.start = script.lastAction = Clock::now();
    guint timer = g_timeout_add(100, Tick, &script);
    bool answer = GetOpenFileNameW(record);
    g_source_remove(timer);
    EXPECT_EQ(script.failure, "") << "the dialog did not follow the script";
    EXPECT_EQ(script.next, script.steps.size());
    return answer;
}

// The dialog on a display: typing a name without extension opens the .ma file, the filter in force is
// remembered, the file's folder is where the next opening starts and the current directory stays
// as it was; cancelling answers false and changes nothing.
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
    OPENFILENAMEW r = record();
    EXPECT_FALSE(RunScripted(cancel, &r));
    std::u16string now;
    ASSERT_TRUE(GetCurrentDirectoryW(&now));
    EXPECT_EQ(WideToBytes(now), dir.string());

    // A missing name is refused (the message is dismissed), then a name without extension is chosen.
    std::string folder = fs::canonical(dir / "sub2").string() + "/";
    Script choose{{{Step::Type, folder + "nothere"}, {Step::DismissMessage, ""}, {Step::Type, folder + "walk"}}};
    r = record();
    bool chosen = RunScripted(choose, &r);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(choose.messageSeen);
    EXPECT_EQ(WideToBytes(file), folder + "walk.ma");
    EXPECT_EQ(std::u16string(fileTitle), u"walk.ma");
    EXPECT_EQ(std::u16string(customFilter), u"maya ascii format {*.ma}");
    EXPECT_EQ(std::u16string(customFilter + 25), u"*.ma");
    ASSERT_TRUE(GetCurrentDirectoryW(&now));
    EXPECT_EQ(WideToBytes(now), dir.string());
    EXPECT_EQ(WideToBytes(OpenFileDialogFolder()) + "/", folder);

    // A custom filter kept from an earlier choice is the one the dialog starts with; the filter in
    // force at a choice is kept for the next opening.
    std::u16string txt = u"*.txt";
    std::copy(txt.begin(), txt.end() + 1, customFilter + 25);
    Script custom{{{Step::NoteFilter, ""}, {Step::Pick, folder + "walk.ma"}}};
    r = record();
    EXPECT_TRUE(RunScripted(custom, &r));
    EXPECT_EQ(custom.filterName, "*.txt");
    EXPECT_EQ(std::u16string(customFilter + 25), u"*.txt");
    EXPECT_EQ(r.nFilterIndex, 0u);
    Script listed{{{Step::SelectFilter, "maya ascii format {*.ma}"}, {Step::Pick, folder + "walkcycle.ma"}}};
    r = record();
    EXPECT_TRUE(RunScripted(listed, &r));
    EXPECT_EQ(std::u16string(customFilter), u"maya ascii format {*.ma}");
    EXPECT_EQ(std::u16string(customFilter + 25), u"*.ma");
    EXPECT_EQ(r.nFilterIndex, 1u);
    EXPECT_EQ(std::u16string(fileTitle), u"walkcycle.ma");
    Script reopen{{{Step::NoteFilter, ""}, {Step::Cancel, ""}}};
    r = record();
    EXPECT_FALSE(RunScripted(reopen, &r));
    EXPECT_EQ(reopen.filterName, "maya ascii format {*.ma}");

    SetCurrentDirectoryW(before);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
}

}  // namespace
