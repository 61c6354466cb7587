precision mediump float;
uniform sampler2D Texture;
varying vec4 vColor;
varying vec2 vUV;
void main() { gl_FragColor = vec4(vColor.rgb, vColor.a * texture2D(Texture, vUV).a); }
