// window.zarvek: the read-only test hooks of PageInspector.cpp.
mergeInto(LibraryManager.library, {
  zarvek_inspector_attach__deps: ['malloc', 'free'],
  zarvek_inspector_attach: function (self, nodeRectFn, labelTextFn, frameCountFn) {
    var withName = function (nameOrPath, use) {
      var text = String(nameOrPath);
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      stringToUTF8(text, pointer, size);
      try {
        return use(pointer);
      } finally {
        _free(pointer);
      }
    };
    var hooks = window.zarvek || {};
    hooks.ready = !!hooks.ready;
    hooks.nodeRect = function (nameOrPath) {
      var rect = _malloc(32);
      try {
        var found = withName(nameOrPath, function (name) {
          return {{{ makeDynCall('iiii', 'nodeRectFn') }}}(self, name, rect);
        });
        if (!found) {
          return null;
        }
        var x = HEAPF64[rect >> 3];
        var y = HEAPF64[(rect >> 3) + 1];
        var width = HEAPF64[(rect >> 3) + 2];
        var height = HEAPF64[(rect >> 3) + 3];
        // Drawing-buffer pixels from the lower-left to CSS pixels from the viewport's top-left.
        var canvas = Module.canvas;
        var box = canvas.getBoundingClientRect();
        var sx = canvas.width > 0 ? box.width / canvas.width : 1;
        var sy = canvas.height > 0 ? box.height / canvas.height : 1;
        return {
          x: box.left + x * sx,
          y: box.top + (canvas.height - (y + height)) * sy,
          width: width * sx,
          height: height * sy,
        };
      } finally {
        _free(rect);
      }
    };
    hooks.labelText = function (nameOrPath) {
      var text = withName(nameOrPath, function (name) {
        return {{{ makeDynCall('iii', 'labelTextFn') }}}(self, name);
      });
      return text ? UTF8ToString(text) : null;
    };
    hooks.frameCount = function () {
      return {{{ makeDynCall('di', 'frameCountFn') }}}(self);
    };
    window.zarvek = hooks;
  },
});
