#pragma once
// The design-time registration of TChatEdit: Qt Designer lists it in the "Zarn Okey" group of its
// widget box, with its properties in the property editor.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace zarn::chat {

class ChatEditPlugin final : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit ChatEditPlugin(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    QString domXml() const override;
};

}  // namespace zarn::chat
