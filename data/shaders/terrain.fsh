precision mediump float;
uniform sampler2D Layer0;
uniform sampler2D Layer1;
uniform sampler2D Layer2;
uniform sampler2D Mask;
uniform vec4 SeaLightColor;
varying vec4 vColor;
varying vec2 vLayer;
varying vec2 vMask;
void main()
{
    vec4 m = texture2D(Mask, vMask);
    vec4 c = texture2D(Layer0, vLayer);
    c = mix(c, texture2D(Layer1, vLayer), m.r);
    c = mix(c, texture2D(Layer2, vLayer), m.g);
    vec3 lit = c.rgb * vColor.rgb * (1.0 - 0.6 * m.b) + SeaLightColor.rgb * m.a * 0.3;
    gl_FragColor = vec4(lit, 1.0);
}
