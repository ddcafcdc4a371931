#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Reads and writes of the user's files away from the window's thread: each task runs on the global thread pool,
// one after another in the order they were handed in (a read asked for after a write of the same file sees what
// was written), and its result goes to its own completion on the thread that owns the FileWork, in a turn of its
// own. A FileWork that goes first drops the completions still to come; the tasks themselves still run (a write
// handed in reaches its file), and the program's shutdown waits for them with the pool.
//
//   m_files.run([path] { return readMacroFile(path); }, [this](MacroFile file) { show(file); });
//
// The task gets nothing of the caller but what it captures: copies of paths and bytes, never a model.
//
// Threads: run() on the owner's thread (the GUI thread); the tasks on the pool; the completions on the owner's
// thread.
class FileWork : public QObject
{
public:
    explicit FileWork(QObject* parent = nullptr);
    ~FileWork() override;

    template <typename Task, typename Done>
    void run(Task task, Done done)
    {
        using Result = decltype(task());
        ++m_pending;
        enqueue([task = std::move(task), done = std::move(done)](const Deliver& deliver) mutable {
            auto result = std::make_shared<Result>(task());
            deliver([done = std::move(done), result]() mutable { done(std::move(*result)); });
        });
    }

    // Tasks handed in whose completion has not run yet.
    int pending() const { return m_pending; }

private:
    // Hands a completion to the owner's thread, or drops it when the owner is gone.
    using Deliver = std::function<void(std::function<void()>)>;
    struct Queue;

    void enqueue(std::function<void(const Deliver&)> task);

    std::shared_ptr<Queue> m_queue;
    int m_pending = 0;
};
