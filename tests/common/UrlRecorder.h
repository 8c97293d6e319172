// A stand-in for the desktop's handler of web addresses that records what it is asked to open.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// "open" records the address; a handler named by a slot it lacks fails, as
// when the desktop has no program for the address.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};
