/*
 * Binds the invitation's template parts by name, after those of the base popup.
 */
#include "ui/Popup_GotInvite.h"

#include "engine/Fields.h"

void Popup_GotInvite::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgIcon", imgIcon);
    fields.Field("txtMode", txtMode);
    fields.Field("txtDesc", txtDesc);
    fields.Field("imgTimer", imgTimer);
}
