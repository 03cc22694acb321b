// Built by the TypedIds tests, never linked: the achievement and the upgrade named by ACH and
// UPGRADE must be members of their enums, so a misspelt id stops the build.
#include "game/achievements.h"
#include "game/upgrade.h"

static_assert(game::ach_id(game::Ach::ACH)[0] != '\0');
static_assert(game::upgrade_id(game::Upgrade::UPGRADE)[0] != '\0');
