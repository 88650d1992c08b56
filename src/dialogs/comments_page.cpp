/*
 * Moves the comments text between member and edit field, then checks it against the 1000-character
 * limit.
 */
#include "dialogs/comments_page.h"

#include "win/data_exchange.h"

TCommentsPage::TCommentsPage(std::string text) : win::PropertyPage(kTemplateId), comments(std::move(text)) {}

void TCommentsPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kTextId, comments);
  win::DdvMaxChars(dx, comments, kMaxChars);
}
