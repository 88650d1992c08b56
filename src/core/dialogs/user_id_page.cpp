/*
 * Exchanges one user id text between the page's public field and its edit control, limiting its
 * length.
 */
#include "core/dialogs/user_id_page.h"

#include <utility>

#include "win/data_exchange.h"

TUserIDPage::TUserIDPage(std::string user_id) : win::PropertyPage(kTemplateId), user_id(std::move(user_id)) {}

void TUserIDPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kTextId, user_id);
  win::DdvMaxChars(dx, user_id, kMaxChars);
}
