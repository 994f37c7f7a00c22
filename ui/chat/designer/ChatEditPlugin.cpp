/*
 * Describes the chat display to Qt Designer and creates the live instance shown on a form. The
 * class name, the include path and the XML have to match the real widget, because Designer puts
 * them into the forms it writes.
 */
#include "ui/chat/designer/ChatEditPlugin.h"

#include <QIcon>

#include "ui/chat/ChatEdit1.h"

namespace zarn::chat {

// Must equal the class attribute in domXml.
QString ChatEditPlugin::name() const { return QStringLiteral("zarn::chat::TChatEdit"); }

QString ChatEditPlugin::group() const { return QStringLiteral("Zarn Okey"); }

QString ChatEditPlugin::toolTip() const { return QStringLiteral("Self-drawn chat display with smileys"); }

QString ChatEditPlugin::whatsThis() const {
    return QStringLiteral(
        "Chat lines shown bottom-up in five colours, wrapped at word boundaries, with text smileys drawn "
        "from a 5 x 7 sheet of 20 x 20 pictures.");
}

QString ChatEditPlugin::includeFile() const { return QStringLiteral("ui/chat/ChatEdit1.h"); }

QIcon ChatEditPlugin::icon() const { return {}; }

QWidget* ChatEditPlugin::createWidget(QWidget* parent) {
    // Set before the widget is first shown, since that show runs Loaded.
    auto* edit = new TChatEdit(parent);
    // On the form being designed a missing smilies file is no news worth a box.
    edit->reportError = [](const QString&, const QString&) {};
    // The leading 1 picks TextColor1 and is not drawn.
    edit->AddLine(QStringLiteral("1TChatEdit :)"));
    return edit;
}

QString ChatEditPlugin::domXml() const {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"zarn::chat::TChatEdit\" name=\"ChatEdit1\">\n"
        "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>300</width><height>160</height></rect>"
        "</property>\n"
        " </widget>\n"
        "</ui>\n");
}

}  // namespace zarn::chat
