/*
 * Defines the static hooks as empty functions; decltype repeats each declared type, so the
 * signatures stand only in the header.
 */
#include "shell/ztKeywordServices.h"

decltype(TKeywordServices::ImportFromClipboard) TKeywordServices::ImportFromClipboard;
decltype(TKeywordServices::ClipboardPreview) TKeywordServices::ClipboardPreview;
decltype(TKeywordServices::SelectFromBox) TKeywordServices::SelectFromBox;
decltype(TKeywordServices::FromURL) TKeywordServices::FromURL;
