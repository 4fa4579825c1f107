// The Description cell's text from a device's own maker and model (UPnP's manufacturer and
// modelName, a printer's usb_MFG and usb_MDL), as a user reads it: the maker's company form
// left out, the maker not said twice. Plain UTF-8 in and out, no Windows headers.
#pragma once

#include <string>

// "<maker> <model>", with a trailing company form of the maker dropped ("Inc.", "Corporation",
// "Co., Ltd.", "GmbH & Co. KG" and the like, never its first word). The model alone where it
// holds a word of the maker's (whole words of letters and digits, two or more, letter case
// aside) or where the maker is a web address ("http://...", "www...", "example.com"). Whichever
// of the two there is where one is missing; empty where neither is.
std::string JoinMakerAndModel(const std::string& maker, const std::string& model);
