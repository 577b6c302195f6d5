/*
 * Binds the check box flag to [RemoveMessage] Show with its default.
 */
#include "RemoveMessageLogic.h"

#include "SettingsKeys.h"

RemoveMessageLogic::RemoveMessageLogic()
    : CheckBoxFlag(settings::RemoveMessage::Section, settings::RemoveMessage::Show,
                   settings::RemoveMessage::ShowDefault) {}
