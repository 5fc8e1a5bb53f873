// The texture search: where the image file that a material's texture name stands for is looked for,
// the media search first, then the places where Maya users keep their images.
#pragma once
#include <string>
#include <string_view>

// What follows the name's last backslash, or, without one, its last forward slash, or else all of it.
std::u16string_view TextureLastPart(std::u16string_view name);

// Finds the image file for a texture name written in a scene whose folder is sceneFolder (absolute,
// "/"-separated). In order:
//   1. the name's last part through the media search from sceneFolder (sceneFolder first); its
//      places near sceneFolder are answered relative to it ("head.png", "../head.png");
//   2. the name as written, backslashes read as "/": absolute, or relative to sceneFolder;
//   3. every tail of the written path, the longest first ("sourceimages/head.png", then "head.png"
//      for "C:/Program Files/x//sourceimages/head.png"), below sceneFolder, then below each folder
//      above it: a scene moved from another machine keeps its images' folders beside it;
//   4. the last part in a "sourceimages" folder in sceneFolder, beside it, or beside any folder above;
//   5. in every Maya project above the scene (a folder holding "workspace.mel"), the tails of the
//      written path below the images folder that its workspace names ("sourceImages" rule), when it
//      names one other than "sourceimages".
// Every place counts only when it holds a regular file with an image file's extension. Answers
// false, and leaves *path empty, when no place holds the file. A relative answer is relative to
// sceneFolder (FromFolder makes it whole); the current directory is neither read nor changed.
bool FindTextureFile(std::u16string_view name, const std::u16string& sceneFolder, std::u16string* path);

// The images folder that a Maya workspace file's text names: the value of its "sourceImages" file
// rule ("workspace -fr \"sourceImages\" \"folder\";"), or empty when it names none.
std::u16string WorkspaceImagesFolder(std::string_view workspaceText);
