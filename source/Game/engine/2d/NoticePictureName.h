#pragma once
// Where notice and banner pictures are kept on the device: "<identity>/notice/<name>" in the
// download caches, the name taken from the picture's address. The notice board, the home screen's
// banner and the icon manager all name them here, so each finds the file the other wrote.
#include <string>

// "<identity>/notice/"; a database identity that is no plain folder name is replaced by its MD5.
std::string NoticePictureFolder();
// The address's last path segment (query and fragment dropped) when it is a plain file name,
// else the MD5 of the whole address, under NoticePictureFolder().
std::string NoticePictureName(const std::string& url);
