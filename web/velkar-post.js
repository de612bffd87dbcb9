// Linked into the module (--post-js), where the runtime's own names are in scope. Once the frame
// loop has waited for the page, main returns into a rewound call that callMain no longer sees, so
// the runtime would neither exit nor tell the page main's status; this finishes it as a return from
// an unbroken main does.
Module["velkarMain"] = function (args) {
  callMain(args);
  if (!Asyncify.currData) return;
  Asyncify.whenDone().then((status) => {
    try {
      exit(status);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  });
};
