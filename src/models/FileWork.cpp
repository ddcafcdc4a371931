#include "models/FileWork.h"

#include <QMetaObject>
#include <QThreadPool>

#include <deque>
#include <mutex>

struct FileWork::Queue
{
    std::mutex mutex;
    std::deque<std::function<void(const Deliver&)>> tasks;
    bool running = false;
    // Null once the owner went: its completions are dropped.
    FileWork* owner = nullptr;
};

FileWork::FileWork(QObject* parent)
    : QObject(parent), m_queue(std::make_shared<Queue>())
{
    m_queue->owner = this;
}

FileWork::~FileWork()
{
    // Taken while no completion is being posted: none is posted to the owner once this returns, and those posted
    // before go with its events.
    std::lock_guard<std::mutex> lock(m_queue->mutex);
    m_queue->owner = nullptr;
}

void FileWork::enqueue(std::function<void(const Deliver&)> task)
{
    std::shared_ptr<Queue> queue = m_queue;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->tasks.push_back(std::move(task));
        if (queue->running)
            return;
        queue->running = true;
    }
    // One runner at a time takes the tasks in order until none is left.
    const Deliver deliver = [queue](std::function<void()> completion) {
        std::lock_guard<std::mutex> lock(queue->mutex);
        FileWork* owner = queue->owner;
        if (!owner)
            return;
        QMetaObject::invokeMethod(
            owner,
            [owner, completion = std::move(completion)] {
                --owner->m_pending;
                completion();
            },
            Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start([queue, deliver] {
        for (;;) {
            std::function<void(const Deliver&)> next;
            {
                std::lock_guard<std::mutex> lock(queue->mutex);
                if (queue->tasks.empty()) {
                    queue->running = false;
                    return;
                }
                next = std::move(queue->tasks.front());
                queue->tasks.pop_front();
            }
            next(deliver);
        }
    });
}
