// The open-file dialog over GTK 3's file chooser: filters from the record, the custom filter in front
// when it differs from the listed ones, a missing file is
// refused with a message while the chooser stays open, and a choice is where the next opening starts.
#include "system/OpenFileDialog.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "system/CurrentDirectory.h"
#include "system/FilePaths.h"
#include "system/TextConversion.h"

namespace {

// The folder of the last file chosen: the next opening starts there. Empty before the first choice.
std::u16string& ChosenFolder() {
    static std::u16string folder;
    return folder;
}

std::u16string BaseName(const std::u16string& path) {
    size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Folder(const std::u16string& path) {
    size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos) return u".";
    return slash == 0 ? u"/" : path.substr(0, slash);
}

// Copies text and its terminator into a buffer of the given size; false when it does not fit.
bool CopyOut(const std::u16string& text, char16_t* buffer, std::uint32_t size) {
    if (!buffer) return true;
    if (text.size() + 1 > size) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

void PumpGtk() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

struct Filter {
    GtkFileFilter* filter;
    std::u16string pattern;
    std::uint32_t index;  // 0 custom, n the n-th pair
};

GtkFileFilter* MakeFilter(const std::u16string& description, const std::u16string& pattern) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, WideToBytes(description).c_str());
    for (const std::u16string& p : OpenFilePatterns(pattern)) gtk_file_filter_add_pattern(filter, WideToBytes(p).c_str());
    return filter;
}

void ShowMissingFile(GtkWidget* parent, const std::u16string& path) {
    GtkWidget* message = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                                GTK_BUTTONS_OK, "%s\nFile not found.\nCheck the file name and try again.",
                                                WideToBytes(BaseName(path)).c_str());
    gtk_dialog_run(GTK_DIALOG(message));
    gtk_widget_destroy(message);
}

}  // namespace

std::vector<std::pair<std::u16string, std::u16string>> OpenFileFilterPairs(const char16_t* list) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    if (!list) return pairs;
    while (*list) {
        std::u16string description(list);
        list += description.size() + 1;
        if (!*list) break;  // a description without a pattern ends the list
        std::u16string pattern(list);
        list += pattern.size() + 1;
        pairs.emplace_back(std::move(description), std::move(pattern));
    }
    return pairs;
}

std::vector<std::u16string> OpenFilePatterns(const std::u16string& pattern) {
    std::vector<std::u16string> out;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(u';', start);
        if (end == std::u16string::npos) end = pattern.size();
        std::u16string part = pattern.substr(start, end - start);
        part.erase(0, part.find_first_not_of(u' '));
        part.erase(part.find_last_not_of(u' ') + 1);
        if (!part.empty()) out.push_back(part);
        start = end + 1;
    }
    return out;
}

bool OpenFileIsPattern(const std::u16string& path) {
    std::u16string base = BaseName(path);
    return base.find_first_of(u"*?") != std::u16string::npos;
}

std::u16string OpenFileResolveName(const std::u16string& path, const char16_t* defaultExtension, bool* exists) {
    std::u16string base = BaseName(path);
    bool hasExtension = base.find(u'.') != std::u16string::npos;
    if (!hasExtension && defaultExtension && *defaultExtension && !base.empty()) {
        std::u16string withExtension = path + u"." + defaultExtension;
        if (IsRegularFile(withExtension) || !IsRegularFile(path)) {
            *exists = IsRegularFile(withExtension);
            return withExtension;
        }
    }
    *exists = IsRegularFile(path);
    return path;
}

std::u16string OpenFileDialogFolder() {
    if (!ChosenFolder().empty()) return ChosenFolder();
    std::u16string current;
    return GetCurrentDirectoryW(&current) ? current : std::u16string();
}

bool GetOpenFileNameW(OPENFILENAMEW* record) {
    if (!record || record->lStructSize != sizeof(OPENFILENAMEW)) return false;
    static bool initialised = false, usable = false;
    if (!initialised) {
        initialised = true;
        usable = gtk_init_check(nullptr, nullptr);
    }
    if (!usable) return false;

    GtkWidget* dialog = gtk_file_chooser_dialog_new("Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    const std::u16string start = OpenFileDialogFolder();
    if (!start.empty()) gtk_file_chooser_set_current_folder(chooser, WideToBytes(start).c_str());

    // The filters: the custom one first when its pattern is not one of the listed ones.
    std::vector<Filter> filters;
    auto pairs = OpenFileFilterPairs(record->lpstrFilter);
    std::u16string customDescription, customPattern;
    if (record->lpstrCustomFilter && record->nMaxCustFilter > 0) {
        customDescription = record->lpstrCustomFilter;
        size_t at = customDescription.size() + 1;
        if (at < record->nMaxCustFilter) customPattern = record->lpstrCustomFilter + at;
    }
    GtkFileFilter* initial = nullptr;
    auto listed = [&](const std::u16string& pattern) {
        for (const Filter& f : filters)
            if (f.index > 0 && f.pattern == pattern) return f.filter;
        return static_cast<GtkFileFilter*>(nullptr);
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        GtkFileFilter* f = MakeFilter(pairs[i].first, pairs[i].second);
        filters.push_back({f, pairs[i].second, static_cast<std::uint32_t>(i + 1)});
    }
    if (!customPattern.empty() && !listed(customPattern)) {
        filters.insert(filters.begin(), {MakeFilter(customPattern, customPattern), customPattern, 0});
    }
    for (const Filter& f : filters) gtk_file_chooser_add_filter(chooser, f.filter);
    if (record->nFilterIndex == 0) {
        initial = customPattern.empty() ? nullptr : (listed(customPattern) ? listed(customPattern) : filters[0].filter);
    } else {
        for (const Filter& f : filters)
            if (f.index == record->nFilterIndex) initial = f.filter;
    }
    if (initial) gtk_file_chooser_set_filter(chooser, initial);

    bool chosen = false;
    std::u16string path;
    while (!chosen) {
        if (gtk_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_ACCEPT) break;
        gchar* name = gtk_file_chooser_get_filename(chooser);
        if (!name) continue;
        std::u16string typed = BytesToWide(name);
        g_free(name);
        bool exists = false;
        path = OpenFileResolveName(typed, record->lpstrDefExt, &exists);
        if (!exists && (record->Flags & OFN_FILEMUSTEXIST)) {
            ShowMissingFile(dialog, path);
            continue;
        }
        chosen = true;
    }

    bool ok = chosen;
    if (chosen) {
        GtkFileFilter* active = gtk_file_chooser_get_filter(chooser);
        std::u16string activePattern;
        std::uint32_t activeIndex = 0;
        for (const Filter& f : filters)
            if (f.filter == active) {
                activePattern = f.pattern;
                activeIndex = f.index;
            }
        ok = CopyOut(path, record->lpstrFile, record->nMaxFile) &&
             CopyOut(BaseName(path), record->lpstrFileTitle, record->nMaxFileTitle);
        if (ok) {
            record->nFilterIndex = activeIndex;
            if (record->lpstrCustomFilter && !activePattern.empty() &&
                customDescription.size() + activePattern.size() + 2 <= record->nMaxCustFilter) {
                std::copy(activePattern.begin(), activePattern.end(),
                          record->lpstrCustomFilter + customDescription.size() + 1);
                record->lpstrCustomFilter[customDescription.size() + 1 + activePattern.size()] = 0;
            }
            ChosenFolder() = Folder(path);
        }
    }
    gtk_widget_destroy(dialog);
    PumpGtk();
    return ok;
}
